/* A library without the "preproc" entry: loading it as a preprocessor is refused. */
__attribute__((visibility("default"))) int not_a_preprocessor(void) { return 0; }
