// Sound effects.
#pragma once

void InitSound();
void EndSound();
