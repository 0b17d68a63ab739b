#pragma once
// `skyfront simulate ...`: argv[0] is "simulate".
int runSimulate(int argc, char** argv);
