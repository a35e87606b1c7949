// tarvok-list: the window's listings on standard output (tarvok-list(1)).
#include "cli/ListCommand.h"

int main(int argc, char** argv) { return cli::Main(argc, argv); }
