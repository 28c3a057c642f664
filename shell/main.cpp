/*
 * Passes the command line to runOzracast and exits with its result.
 */
#include "shell/ShellMain.h"

int main(int argc, char** argv) {
    return shell::runOzracast(argc, argv);
}
