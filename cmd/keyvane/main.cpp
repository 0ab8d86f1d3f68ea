/*
 * Hands the arguments to keyvane::Execute; should that return, main yields 0.
 */
#include "internal/clis/keyvane/rootcmd.h"

int main(int argc, char** argv) { keyvane::Execute(argc, argv); }
