// The floor of every figure: a C++ program that exits at once. It is spawned
// exactly like the tool (same arguments, environment and standard input), so
// what remains of a tool's time above it is the tool's own work.
int main() { return 0; }
