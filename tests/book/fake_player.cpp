// A player plug-in that counts the start and end calls of the program.
namespace {
int calls[4] = {};
}

#define EXPORT extern "C" __attribute__((visibility("default")))
EXPORT void InitQT() { ++calls[0]; }
EXPORT void ExitQT() { ++calls[1]; }
EXPORT void InitMP() { ++calls[2]; }
EXPORT void ExitMP() { ++calls[3]; }
EXPORT int FakePlayerCalls(int which) { return which >= 0 && which < 4 ? calls[which] : -1; }
