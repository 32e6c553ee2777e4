// ThreadSanitizer reads these when the tests run under it; other builds ignore them.
//
// The fake back end's HTTP server library comes uninstrumented from the system, so the sanitizer
// cannot see its atomics: its function-local statics, first used by two of its worker threads at
// once (two requests arriving together), read as a race inside the library. Only accesses made by
// that library's own calls are excused; the fake back end's code and the SDK's stay checked.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libcpp-httplib.so\n";
}
