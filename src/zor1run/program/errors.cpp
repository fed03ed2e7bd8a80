/*
 * Turns error numbers into report texts and reports them. The numbered game errors 100 to 155 are
 * kept as UTF-8 and converted once, on first use, to code page 850, the form they are printed in;
 * fatal codes 1 to 6 have their own English texts. e prints an execution error on standard output,
 * naming the running built-in when there is one, and shows it in the window too. exer does the
 * same for a fatal code and then ends the program. out_of_range reports number 140 with no
 * function name.
 */
#include "errors.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console.h"
#include "inter.h"

namespace {

// The messages as written (UTF-8 in this file); they are printed in code page 850.
// clang-format off
constexpr std::array<const char*, 56> game_errors_utf8 = {
    "No hay memoria suficiente para ejecutar el juego.",        // 100
    "Llamada a key() con un código de tecla inexistente.",      // 101
    "No se pudo cargar la paleta, archivo no encontrado.",      // 102
    "Se intentó cargar un archivo de paleta inválido.",         // 103
    "Demasiados ficheros FPG abiertos a la vez.",               // 104
    "No se pudo cargar el fichero, archivo no encontrado.",     // 105
    "Se intentó cargar un fichero FPG no válido.",              // 106
    "Número de scroll inválido (debe estar entre 0 y 9).",      // 107
    "Número de región inválido (fuera de rango).",              // 108
    "Código de fichero inválido.",                              // 109
    "Código de gráfico inválido.",                              // 110
    "Se intentó usar un fichero FPG antes de cargarlo.",        // 111
    "Se necesita un código de gráfico para el scroll.",         // 112
    "Se han cargado demasiados fuentes de letras.",             // 113
    "No se pudo cargar el fuente, archivo no encontrado.",      // 114
    "Se intentó cargar un archivo de fuente no válido.",        // 115
    "Código identificador de fuente de letras inválido.",       // 116
    "Código de centrado de texto inválido.",                    // 117
    "Hay demasiados textos activos en el programa.",            // 118
    "Indentificador de texto no válido.",                       // 119
    "Región de pantalla definida incorrectamente.",             // 120
    "Se intentó utilizar un gráfico que no existe.",            // 121
    "Se intentó escribir un bloque fuera de la memoria.",       // 122
    "No se pudo abrir el archivo para escritura.",              // 123
    "No se pudo escribir el archivo, ¿se llenó el disco?.",     // 124
    "Se intentó leer fuera de la memoria.",                     // 125
    "No se pudo abrir el archivo para lectura.",                // 126
    "No se pudo leer el archivo.",                              // 127
    "No se pudo cargar el efecto de sonido.",                   // 128
    "No se pudo tocar el efecto de sonido solicitado.",         // 129
    "No se pudo iniciar la animación solicitada.",              // 130
    "Número de modo 7 inválido (debe estar entre 0 y 9).",      // 131
    "Se necesita un código de gráfico para el modo 7.",         // 132
    "Número de punto de control inválido.",                     // 133
    "Número de botón incorrecto (debe estar entre 0 y 3).",     // 134
    "Número de eje incorrecto (debe estar entre 0 y 3).",       // 135
    "Dirección de la tabla de paleta fuera de la memoria.",     // 136
    "No se pueden comprobar regiones en gráficos de m-7.",      // 137
    "Código de información gráfica incorrecto.",                // 138
    "No se pueden comprobar colisiones en gráficos de m-7.",    // 139
    "Acceso fuera de rango.",                                   // 140
    "Se intentó acceder a un proceso inválido.",                // 141
    "El proceso parece bloqueado, esperando FRAME.",            // 142
    "No se pudo cargar el mapa, archivo no encontrado.",        // 143
    "Se intentó cargar un archivo de mapa inválido.",           // 144
    "Se ha intentado hacer una división entre cero.",           // 145
    "El tamaño de la región es incorrecto.",                    // 146
    "No se pudo cargar FLI/FLC, archivo no encontrado.",        // 147
    "Valor de timeout incorrecto (debe ser entre 1 y 60).",     // 148
    "Número de jugadores incorrecto (debe ser entre 2 y 8).",   // 149
    "Sólo se pueden enviar datos globales.",                    // 150
    "Tamaño de casilla inválido (debe ser entre 1 y 256).",     // 151
    "Mapa de búsqueda no válido (desde 1x1 hasta 128x128).",    // 152
    "Tamaño de mapa incorrecto (de 1x1 a 32768x32768).",        // 153
    "Número de color incorrecto (debe ser de 0 a 255).",        // 154
    "El centro está fuera de los límites del gráfico.",         // 155
};
// clang-format on

constexpr std::array<const char*, 7> fatal_errors = {
    "",  // 0: silent
    "Out of memory!",
    "Too many process!",
    "Stack overflow!",
    "DLL not found!",
    "System font file missed!",
    "System graphic file missed!",
};

// The lambda runs once, on the first call, and later calls return the same converted table, so the
// pointers error_text hands out stay valid for the rest of the program.
const std::array<std::string, 56>& game_errors() {
    static const std::array<std::string, 56> table = [] {
        std::array<std::string, 56> t;
        for (size_t i = 0; i < t.size(); i++)
            t[i] = utf8_to_cp850(game_errors_utf8[i]);
        return t;
    }();
    return table;
}

}  // namespace

const char* error_text(int num) {
    // The index is num - 100: 100 is entry 0 and 155 is the last of the 56.
    if (num < 100 || num > 155) return "";
    return game_errors()[size_t(num - 100)].c_str();
}

const char* fatal_text(int code) {
    // Code 0 and any code outside 1..6 give "Internal error!" here, so the empty entry 0 is never
    // returned; exer does not ask for code 0.
    if (code >= 1 && code <= 6) return fatal_errors[size_t(code)];
    return "Internal error!";
}

// Error reports end with status 1 so that a failure is never taken for success.
void e(const char* text) {
    char report[512];
    // v_function names the running built-in only when it is a valid index of fname; -2 and any
    // other negative value leave the name out.
    if (v_function >= 0 && v_function < max_builtins)
        std::snprintf(report, sizeof report, "ZOR Execution error: %s (%s)", text,
                      fname[v_function]);
    else
        std::snprintf(report, sizeof report, "ZOR Execution error: %s", text);
    std::fputs(report, stdout);
    std::fflush(stdout);
    // The window shows the report too, with the error's number when it is a numbered one.
    std::string shown = report;
    // This compares pointers, not text: only a message obtained from error_text(num) matches and
    // gets " [num]" appended; the same words held in another string get no number.
    for (int num = 100; num <= 155; num++)
        if (text == error_text(num)) shown += " [" + std::to_string(num) + "]";
    platform_error(shown.c_str());
}

void exer(int code) {
    // Code 0 prints nothing and shows nothing, and only ends the program.
    if (code != 0) {
        const std::string report = std::string("Error: ") + fatal_text(code);
        std::fputs(report.c_str(), stdout);
        std::fflush(stdout);
        platform_error((report + " [" + std::to_string(code) + "]").c_str());
    }
    platform_exit(0);
}

void out_of_range() {
    // -2 is outside fname's range, so the report e writes carries no function name.
    v_function = -2;
    e(140);
    zor_exit(1);  // not reached: a report with v_function = -2 always ends the program
}
