// Placeholder entry until the Linux platform lands.
int main() { return 0; }
