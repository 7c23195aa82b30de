// A shared module whose window entry is a data symbol, not a function: the loader must refuse
// to call it.
extern "C"
{
    __attribute__((visibility("default"))) int BrevoliWindowMain[4] = {0x0B0F, 0, 0, 0};
}
