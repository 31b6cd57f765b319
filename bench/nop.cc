// nop: a static program that does nothing, the floor of a program's start-up. bench/run times
// a 30-entry join beside it: what the join costs beyond it is the programs' own start-up (the
// loader, the runtime's set-up) and the join.
int main() { return 0; }
