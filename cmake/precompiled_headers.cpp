// The one source of the targets that compile the precompiled headers: a
// target needs a source file to compile them with, and a program a main.
int main() { return 0; }
