#pragma once

// Small ELF files for the tests of the version block: a file header, the section names, one
// section of given bytes under a given name, and the section headers, in the machine's own class
// and byte order.
#include <elf.h>

#include <cstring>
#include <string>

// How the section header of the fixture lies about its section.
enum class ESectionSize
{
    True,
    PastTheEnd, // one byte more than the file holds
    Gigabyte,
};

// Returns the bytes of a little-endian 64-bit ELF file whose section strName holds strContents.
inline std::string ElfWithSection(const std::string& strName, const std::string& strContents,
                                  ESectionSize size = ESectionSize::True)
{
    using TEhdr = Elf64_Ehdr;
    using TShdr = Elf64_Shdr;
    const std::string strNames = std::string("\0.shstrtab\0", 11) + strName + '\0';
    const std::size_t nNames = sizeof(TEhdr);
    const std::size_t nContents = nNames + strNames.size();
    const std::size_t nHeaders = nContents + strContents.size();

    TEhdr header = {};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_EXEC;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof(TEhdr);
    header.e_shoff = nHeaders;
    header.e_shentsize = sizeof(TShdr);
    header.e_shnum = 3;
    header.e_shstrndx = 1;

    TShdr sections[3] = {};
    sections[1].sh_name = 1;
    sections[1].sh_type = SHT_STRTAB;
    sections[1].sh_offset = nNames;
    sections[1].sh_size = strNames.size();
    sections[2].sh_name = 11;
    sections[2].sh_type = SHT_PROGBITS;
    sections[2].sh_flags = SHF_ALLOC;
    sections[2].sh_offset = nContents;
    sections[2].sh_size = strContents.size();
    if (size == ESectionSize::PastTheEnd)
        sections[2].sh_size += sizeof sections + 1;
    else if (size == ESectionSize::Gigabyte)
        sections[2].sh_size = 1u << 30;

    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes += strNames;
    bytes += strContents;
    bytes.append(reinterpret_cast<const char*>(sections), sizeof sections);
    return bytes;
}
