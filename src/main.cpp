/*
 * Hands the command line to hh::RunApp and returns its result.
 */
#include "platform/App.h"

int main(int argc, char** argv) { return hh::RunApp(argc, argv); }
