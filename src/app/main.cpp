/*
 * The entry point hands control to host_main, which never returns.
 */
#include "app/host_main.h"

int main() { app::host_main(); }
