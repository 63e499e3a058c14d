// The localisation table from arbitrary bytes: a table is read or refused with a place and a
// reason; a table read answers every lookup.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "scenes/LocalisationTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using hh::fuzz::Require;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string file = "fuzz.tsv";
    hh::LevelError error;
    auto table = hh::LocalisationTable::Read(text, file, error);
    if (!table) {
        hh::fuzz::RequireClearRefusal(error, file);
        return 0;
    }
    Require(!table->languages().empty(), "a table read has a language");
    for (const auto& language : table->languages())
        Require(language.index >= 0 && language.index < hh::LocalisationTable::kMaxLanguages,
                "a language index is one the settings can choose");
    for (const std::string& key : table->keys()) {
        Require(table->has(key), "every key listed is found");
        for (int index = -1; index <= hh::LocalisationTable::kMaxLanguages; ++index) (void)table->text(key, index);
        (void)table->textsFor(key);
    }
    // The fuzzer can spell out the probe itself as a key: only a key the table lacks must show itself.
    const std::string probe = "no such key \x01";
    if (!table->has(probe)) Require(table->text(probe, 0) == probe, "an unknown key shows itself");
    return 0;
}
