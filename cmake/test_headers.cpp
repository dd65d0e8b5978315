// The program that carries the test programs' precompiled header (cmake/Qz.cmake,
// qz_test_headers); it does nothing.
int main() { return 0; }
