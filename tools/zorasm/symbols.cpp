// The predefined names of an image's layout, derived from the run-time's own layout
// (inter.h). Needs nothing of the run-time but its layout, so the compiler links it
// without the run-time.
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "inter.h"
#include "zorasm.h"

namespace zorasm {

// Names every program can use: the predefined locals and the predefined global areas.
const std::map<std::string, int32_t>& predefined_symbols() {
    // Built once, on the first call, by the immediately invoked lambda that initialises this
    // function-local static; every later call returns the same map by reference.
    static const std::map<std::string, int32_t> table = [] {
        std::map<std::string, int32_t> m;
// ZOR_LOCAL(x) pairs the text of x with the inter.h constant of the same name, so a symbol's
// spelling and its block index come from one token and cannot drift apart.
#define ZOR_LOCAL(name)                                                                            \
    { #name, name }
        const std::pair<const char*, int> locals[] = {
            ZOR_LOCAL(_Id),       ZOR_LOCAL(_IdScan),  ZOR_LOCAL(_Bloque),     ZOR_LOCAL(_BlScan),
            ZOR_LOCAL(_Status),   ZOR_LOCAL(_Param),   ZOR_LOCAL(_IP),         ZOR_LOCAL(_Executed),
            ZOR_LOCAL(_Painted),  ZOR_LOCAL(_Dist1),   ZOR_LOCAL(_Dist2),      ZOR_LOCAL(_Frame),
            ZOR_LOCAL(_x0),       ZOR_LOCAL(_y0),      ZOR_LOCAL(_x1),         ZOR_LOCAL(_y1),
            ZOR_LOCAL(_Father),   ZOR_LOCAL(_Son),     ZOR_LOCAL(_SmallBro),   ZOR_LOCAL(_BigBro),
            ZOR_LOCAL(_Priority), ZOR_LOCAL(_Ctype),   ZOR_LOCAL(_X),          ZOR_LOCAL(_Y),
            ZOR_LOCAL(_Z),        ZOR_LOCAL(_Graph),   ZOR_LOCAL(_Flags),      ZOR_LOCAL(_Size),
            ZOR_LOCAL(_Angle),    ZOR_LOCAL(_Region),  ZOR_LOCAL(_File),       ZOR_LOCAL(_XGraph),
            ZOR_LOCAL(_Height),   ZOR_LOCAL(_Cnumber), ZOR_LOCAL(_Resolution),
        };
#undef ZOR_LOCAL
        // Fails the build when the table lists a different number of predefined locals than the
        // run-time declares, so a local added to or removed from inter.h must also be changed
        // here.
        static_assert(std::size(locals) == num_predefined_locals);
        for (const auto& [name, index] : locals)
            m[name] = index;

        // Record fields: their word offsets come from the structs the run-time uses.
        using Field = std::pair<const char*, size_t>;
        // Adds the record's base name at its address and every field as "base.field" at that
        // address plus the field's byte offset divided by 4 (the size of int32_t): a field at byte
        // offset 8 of a record at address 40 gets address 42.
        auto record = [&m](const char* base, int addr, std::initializer_list<Field> fields) {
            m[base] = addr;
            for (const auto& [field, offset] : fields)
                m[std::string(base) + "." + field] = addr + int32_t(offset / sizeof(int32_t));
        };
// offsetof takes the field's byte offset straight from the run-time's struct, so the names follow
// the struct if its layout changes.
#define ZOR_FIELD(type, field) Field{#field, offsetof(type, field)}
        record("mouse", mouse_addr,
               {ZOR_FIELD(_mouse, x), ZOR_FIELD(_mouse, y), ZOR_FIELD(_mouse, z),
                ZOR_FIELD(_mouse, file), ZOR_FIELD(_mouse, graph), ZOR_FIELD(_mouse, angle),
                ZOR_FIELD(_mouse, size), ZOR_FIELD(_mouse, flags), ZOR_FIELD(_mouse, region),
                ZOR_FIELD(_mouse, left), ZOR_FIELD(_mouse, middle), ZOR_FIELD(_mouse, right)});
        // Only the record at scroll_addr (and below, at m7_addr) is named; zorasm.h describes
        // these as the fields of element 0.
        record("scroll", scroll_addr,
               {ZOR_FIELD(_scroll, z), ZOR_FIELD(_scroll, camera), ZOR_FIELD(_scroll, ratio),
                ZOR_FIELD(_scroll, speed), ZOR_FIELD(_scroll, region1), ZOR_FIELD(_scroll, region2),
                ZOR_FIELD(_scroll, x0), ZOR_FIELD(_scroll, y0), ZOR_FIELD(_scroll, x1),
                ZOR_FIELD(_scroll, y1)});
        record("m7", m7_addr,
               {ZOR_FIELD(_m7, z), ZOR_FIELD(_m7, camera), ZOR_FIELD(_m7, height),
                ZOR_FIELD(_m7, distance), ZOR_FIELD(_m7, horizon), ZOR_FIELD(_m7, focus),
                ZOR_FIELD(_m7, color)});
        record("joy", joy_addr,
               {ZOR_FIELD(_joy, button1), ZOR_FIELD(_joy, button2), ZOR_FIELD(_joy, button3),
                ZOR_FIELD(_joy, button4), ZOR_FIELD(_joy, left), ZOR_FIELD(_joy, right),
                ZOR_FIELD(_joy, up), ZOR_FIELD(_joy, down)});
        record("setup", setup_addr,
               {ZOR_FIELD(_setup, card), ZOR_FIELD(_setup, port), ZOR_FIELD(_setup, irq),
                ZOR_FIELD(_setup, dma), ZOR_FIELD(_setup, dma2), ZOR_FIELD(_setup, master),
                ZOR_FIELD(_setup, sound_fx), ZOR_FIELD(_setup, cd_audio)});
#undef ZOR_FIELD
        // Plain one-word globals: each name maps directly to its address constant.
        const std::pair<const char*, int> words[] = {
            {"timer", timer_addr},
            {"text_z", text_z},
            {"fading", fading},
            {"shift_status", shift_status},
            {"ascii", ascii},
            {"scan_code", scan_code},
            {"joy_filter", joy_filter},
            {"joy_status", joy_status},
            {"restore_type", restore_type},
            {"dump_type", dump_type},
            {"max_process_time", max_process_time},
            {"fps", fps},
        };
        // Assignment through operator[] means a name entered twice keeps the value written last.
        for (const auto& [name, addr] : words)
            m[name] = addr;
        return m;
    }();
    return table;
}

}  // namespace zorasm
