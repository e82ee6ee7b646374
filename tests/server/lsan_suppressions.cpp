// libpqxx 6.4 loses libpq's result when it finds the connection gone: it throws before the
// result is owned. The cut-connection tests take that path on purpose; the leak is the
// library's, not ours, so the leak checker leaves allocations made inside libpqxx alone.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpqxx\n"; }
