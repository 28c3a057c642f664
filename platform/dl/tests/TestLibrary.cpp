// A library for the loader tests: one visible export.
extern "C" __attribute__((visibility("default"))) int ozraDlTestAnswer() {
    return 42;
}
