// Leak checking of the sanitizer build: allocations that the system's libraries keep for the
// life of the process (the session bus client that SDL's video start opens, and the software
// GL driver's compiled code, whose stack the checker cannot walk) are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libubsan.so\n"
           "leak:libLLVM\n"
           "leak:swrast_dri.so\n"
           "leak:libGLX_mesa.so\n";
}
