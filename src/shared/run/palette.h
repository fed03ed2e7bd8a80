// Palette output, fades and the transparency table.
#pragma once

#include <cstdint>

extern uint8_t paleta[768];
extern uint8_t dac[768];
extern int dacout_r, dacout_g, dacout_b;
extern int now_dacout_r, now_dacout_g, now_dacout_b;
extern int dacout_speed;
extern int paleta_cargada;
extern int activar_paleta;

void set_paleta();  // one fade step of dac from paleta
void set_dac();     // shows dac
