// GStreamer, its sound and Vulkan plug-ins, glib and Qt Multimedia keep
// allocations of their one-time set-up until the process ends; the leak
// checker of the sanitizer build passes over them. For every test program
// that plays media.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libgst\n"
         "leak:libglib-2.0\n"
         "leak:libgobject-2.0\n"
         "leak:libpulse\n"
         "leak:libgstvulkan\n"
         "leak:QPlatformMediaIntegration\n"
         "leak:libgstreamermediaplugin\n"
         "leak:libsrt\n"
         "leak:vasprintf\n"
         // The video widget's window and its backing store stay behind
         // when the widget is deleted.
         "leak:QPlatformBackingStore\n"
         "leak:QBackingStore\n"
         "leak:QSurfaceFormat\n"
         "leak:libqoffscreen\n"
         "leak:libQt6Multimedia\n"
         // Held by thread-local storage, which is left out below.
         "leak:_dl_resize_dtv\n"
         "leak:_dl_map_object_deps\n"
         "leak:_dl_allocate_tls\n"
         "leak:QWaitCondition\n"
         "leak:QThreadData\n"
         "leak:libQt6Core\n";
}

// The leak checker of GCC 12 reads stale dynamic TLS entries of media
// libraries that GStreamer has unloaded and crashes; it leaves thread-local
// storage out of its roots here.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() { return "use_tls=0"; }
