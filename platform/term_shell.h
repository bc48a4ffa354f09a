// The OS shell of the terminal backend.
#pragma once

// The command interpreter: COMSPEC when set, else SHELL, else /bin/sh.
const char* command_interpreter();

// Runs the command interpreter with no arguments on the terminal in_fd /
// out_fd (its standard input, output and error) and waits for it to end.
// SIGINT and SIGQUIT pass this process by meanwhile, as with system().
// Returns 0 when it ran (whatever its exit status), -1 when it could not be
// started.
int run_command_interpreter(int in_fd, int out_fd);
