// A plug-in with one entry point, for the loader's tests.
extern "C" __attribute__((visibility("default"))) int PLUGIN_ANSWER(int x) { return x * 2; }
