// A shared library that the launcher's test takes away from the program that needs it.
int vantor_gone_answer() { return 42; }
