#include "main/Program.h"

int main(int argc, char** argv) { return lectern::runProgram(argc, argv); }
