// A reference beside the floor: a C++ program that exits at once, linked as
// C++ programs usually are (dynamically, with libstdc++). What lies between
// it and the static C floor is the price of the loader and the C++ runtime's
// libraries alone.
int main() { return 0; }
