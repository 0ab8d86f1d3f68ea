/*
 * Hands the arguments to certloom::Execute; should that return, main yields 0.
 */
#include "internal/clis/certloom/rootcmd.h"

int main(int argc, char** argv) { certloom::Execute(argc, argv); }
