// Entry points the library exports beside its classes.
#include <interfaceapi/Exports.h>

void generateLib() {}
