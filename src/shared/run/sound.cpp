// Sound effects. Until the mixer is built the game runs silent.
#include "sound.h"

void InitSound() {}
void EndSound() {}
