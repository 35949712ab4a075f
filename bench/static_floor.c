/* The floor of every figure: a statically linked C program that exits at
 * once. Started exactly like the tool (same arguments, environment and
 * standard input), it costs what starting any process here costs. */
int main(void) { return 0; }
