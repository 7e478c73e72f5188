// The plug-in exports every name of the interface, and its dynamic symbol
// table holds nothing else: no internal routine and no standard-library copy
// that a program's own symbol of the same name could collide with.
#include <elf.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "store_fixture.h"

using namespace testsupport;

namespace {

std::set<std::string> InterfaceNames()
{
    std::set<std::string> names;
#define LODESTORE_NAME(name) names.insert(#name);
    LODESTORE_EXPORTS(LODESTORE_NAME)
#undef LODESTORE_NAME
    return names;
}

// The symbols that the shared object defines and makes visible to others.
std::set<std::string> DefinedDynamicSymbols(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(file)), {});
    std::set<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr)) {
        ADD_FAILURE() << "cannot read " << path;
        return names;
    }
    auto header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
    auto sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
    for (unsigned i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        const char* strings = image.data() + sections[sections[i].sh_link].sh_offset;
        auto symbols = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[i].sh_offset);
        size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (size_t s = 1; s < count; ++s) {
            const Elf64_Sym& sym = symbols[s];
            unsigned bind = ELF64_ST_BIND(sym.st_info);
            bool visible = bind == STB_GLOBAL || bind == STB_WEAK || bind == STB_GNU_UNIQUE;
            if (visible && sym.st_shndx != SHN_UNDEF &&
                ELF64_ST_VISIBILITY(sym.st_other) == STV_DEFAULT)
                names.insert(strings + sym.st_name);
        }
    }
    return names;
}

}  // namespace

TEST(PluginExports, NothingBesideTheInterface)
{
    const auto interface = InterfaceNames();
    ASSERT_EQ(interface.size(), 89u);
    const auto defined = DefinedDynamicSymbols(std::string(LODESTORE_PLUGIN_DIR) + "/Lodestore.so");
    EXPECT_FALSE(defined.empty());
    for (const auto& name : defined)
        EXPECT_TRUE(interface.count(name)) << "Lodestore.so also exports " << name;
}

TEST(PluginExports, EveryInterfaceNameIsFound)
{
    std::string missing;
    for (const auto& name : InterfaceNames())
        if (!FindExport(name.c_str()))
            missing += " " + name;
    EXPECT_EQ(missing, "") << "Lodestore.so lacks these exports";
}
