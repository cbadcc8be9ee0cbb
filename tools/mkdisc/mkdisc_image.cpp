// Layout of a CD-i image: system area (sectors 0-15), disc label (16),
// label terminator (17), path table (from 18), directories, then the files'
// contents, each in consecutive sectors.
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

// The label sits at sector 16 and its terminator at 17, so the path table at 18 must stay at least
// two sectors past the label, or the path table's sector overwrites the terminator.
constexpr uint32_t LABEL_LSN = 16;
constexpr uint32_t PATH_TABLE_LSN = 18;

// A text field padded with blanks (cut at its width).
void put_text(uint8_t* p, size_t width, const std::string& text) {
    // Fills the field with blanks and then copies at most width bytes: "CD-RTOS" in a 32-byte
    // field is 7 letters followed by 25 blanks, and longer text is cut.
    memset(p, ' ', width);
    memcpy(p, text.data(), text.size() < width ? text.size() : width);
}

// Rounds up to whole 2,048-byte form-1 sectors: 2,049 bytes give 2 and 0 bytes give 0, which is
// why callers pass at least 1 where a sector must exist.
uint32_t sectors_for(uint64_t bytes) { return (uint32_t)((bytes + MKDISC_FORM1_SIZE - 1) / MKDISC_FORM1_SIZE); }

// The record of one entry as it stands in its directory, length override
// applied.
std::vector<uint8_t> record_of(const mkdisc_entry& e, const std::string& name,
                               uint32_t lsn, uint32_t size) {
    std::vector<uint8_t> r = mkdisc_dir_record(name, lsn, size, e.attributes, e.fnum);
    // A positive record_length resizes the record, padding with zeros or cutting it short, and
    // rewrites byte 0 so the length byte matches.
    if (e.record_length > 0) {
        r.resize((size_t)e.record_length, 0);
        r[0] = (uint8_t)e.record_length;
    }
    return r;
}

// An explicit lsn_field comes first, then the LSN of the entry points_to names, then the entry's
// own. mkdisc_build only writes directories after every LSN has been assigned.
uint32_t record_lsn(const mkdisc_image& image, const mkdisc_entry& e) {
    if (e.lsn_field >= 0) return (uint32_t)e.lsn_field;
    if (e.points_to >= 0) return image.entries[(size_t)e.points_to].lsn;
    return e.lsn;
}
uint32_t record_size(const mkdisc_image& image, const mkdisc_entry& e) {
    if (e.size_field >= 0) return (uint32_t)e.size_field;
    if (e.points_to >= 0) return image.entries[(size_t)e.points_to].size;
    return e.size;
}

// The records of a directory: itself (name 0x00), its parent (0x01), then
// its entries in the order they were added.
std::vector<std::vector<uint8_t>> records_of(const mkdisc_image& image, int dir) {
    std::vector<std::vector<uint8_t>> out;
    const mkdisc_entry& d = image.entries[(size_t)dir];
    // The root's parent is -1, so its parent record (0x01) points at the root itself.
    const mkdisc_entry& up = image.entries[(size_t)(d.parent >= 0 ? d.parent : dir)];
    out.push_back(mkdisc_dir_record(std::string(1, '\0'), d.lsn, d.size, d.attributes, 0));
    out.push_back(mkdisc_dir_record(std::string(1, '\1'), up.lsn, up.size, up.attributes, 0));
    for (size_t i = 0; i < image.entries.size(); i++) {
        const mkdisc_entry& e = image.entries[i];
        // Also skips an entry that names itself as its parent, since its self record is already in
        // out.
        if (e.parent != dir || (int)i == dir) continue;
        out.push_back(record_of(e, e.name, record_lsn(image, e), record_size(image, e)));
    }
    return out;
}

// Packs records into sectors; a record never crosses a sector's end.
std::vector<uint8_t> pack_records(const std::vector<std::vector<uint8_t>>& records) {
    // Offsets are found first: a record that would cross a sector's end starts at the next sector
    // instead. For example, end 2,000 with a 60-byte record moves to 2,048, and the 48 bytes in
    // between stay zero.
    std::vector<size_t> at;
    size_t end = 0;
    for (const auto& r : records) {
        size_t offset = end % MKDISC_FORM1_SIZE;
        if (offset + r.size() > MKDISC_FORM1_SIZE) end += MKDISC_FORM1_SIZE - offset;
        at.push_back(end);
        end += r.size();
    }
    // No records, or only empty ones, still give one zeroed sector, because end 0 is taken as 1
    // byte.
    std::vector<uint8_t> bytes((size_t)sectors_for(end ? end : 1) * MKDISC_FORM1_SIZE, 0);
    for (size_t i = 0; i < records.size(); i++)
        if (!records[i].empty()) memcpy(bytes.data() + at[i], records[i].data(), records[i].size());
    return bytes;
}

std::vector<int> directories_breadth_first(const mkdisc_image& image) {
    // order grows while it is scanned, so each directory's subdirectories are appended in entry
    // order after every directory of the level above. The root always comes first, and a parent
    // always comes before its children.
    std::vector<int> order{MKDISC_ROOT};
    for (size_t k = 0; k < order.size(); k++)
        for (size_t i = 0; i < image.entries.size(); i++)
            if (image.entries[i].directory && image.entries[i].parent == order[k] && (int)i != order[k])
                order.push_back((int)i);
    return order;
}

// Each path table record is an 8-byte head (name length, a zero, the LSN big-endian, the parent's
// 1-based number in dirs big-endian) and then the name padded to even length. For example, "DIR"
// takes 8 + 3 + 1 = 12 bytes. The size does not depend on the LSNs.
std::vector<uint8_t> path_table(const mkdisc_image& image, const std::vector<int>& dirs) {
    std::vector<uint8_t> t;
    for (int d : dirs) {
        const mkdisc_entry& e = image.entries[(size_t)d];
        std::string name = d == MKDISC_ROOT ? std::string(1, '\0') : e.name.substr(0, 255);
        // The root is its own parent, numbered 1. Any other directory finds its parent earlier in
        // dirs because the order is breadth-first.
        uint32_t parent_number = 1;
        for (size_t k = 0; k < dirs.size(); k++)
            if (dirs[k] == e.parent && d != MKDISC_ROOT) parent_number = (uint32_t)k + 1;
        uint8_t head[8] = {(uint8_t)name.size(), 0};
        bytes_put_be32(head + 2, e.lsn);
        bytes_put_be16(head + 6, parent_number);
        t.insert(t.end(), head, head + 8);
        t.insert(t.end(), name.begin(), name.end());
        if (name.size() & 1) t.push_back(0);
    }
    return t;
}

void put_sector(std::vector<uint8_t>& out, uint32_t lsn, uint8_t fnum, const mkdisc_sector& s) {
    size_t at = (size_t)lsn * MKDISC_SECTOR_SIZE;
    // Grows out when lsn lies past its end; mkdisc_build sizes out in advance, so this only
    // applies to sectors beyond the counted total.
    if (out.size() < at + MKDISC_SECTOR_SIZE) out.resize(at + MKDISC_SECTOR_SIZE, 0);
    mkdisc_format_sector(out.data() + at, lsn, fnum, s);
}

// Writes bytes as consecutive form-1 data sectors; the last one ends the
// record and the file.
void put_data(std::vector<uint8_t>& out, uint32_t lsn, uint8_t fnum, const std::vector<uint8_t>& bytes) {
    // Empty bytes give zero sectors and nothing is written, so an empty file has no sectors at
    // all.
    uint32_t count = sectors_for(bytes.size());
    for (uint32_t k = 0; k < count; k++) {
        mkdisc_sector s;
        s.submode = MKDISC_SM_DATA | (k + 1 == count ? MKDISC_SM_EOR | MKDISC_SM_EOF : 0);
        size_t from = (size_t)k * MKDISC_FORM1_SIZE;
        // The last sector takes only the remaining bytes; mkdisc_format_sector zero-fills the rest
        // of the sector.
        size_t n = bytes.size() - from < MKDISC_FORM1_SIZE ? bytes.size() - from : MKDISC_FORM1_SIZE;
        s.data.assign(bytes.begin() + (long)from, bytes.begin() + (long)(from + n));
        put_sector(out, lsn + k, fnum, s);
    }
}

}  // namespace

// The root is the first entry; parent -1 marks it as having no parent.
mkdisc_image::mkdisc_image() {
    mkdisc_entry root;
    root.directory = true;
    root.attributes = MKDISC_ATTR_DIRECTORY | MKDISC_ATTR_EXEC;
    root.parent = -1;
    entries.push_back(root);
}

namespace {

// Appends an entry under parent; the caller fills in what kind it is.
mkdisc_entry& append_entry(mkdisc_image& image, int parent, const std::string& name, uint16_t attributes,
                           uint8_t fnum) {
    mkdisc_entry e;
    e.name = name;
    e.parent = parent;
    e.attributes = attributes;
    e.fnum = fnum;
    image.entries.push_back(e);
    // The reference is only valid until the next push_back into entries, so callers fill it in at
    // once.
    return image.entries.back();
}

int last_index(const mkdisc_image& image) { return (int)image.entries.size() - 1; }

}  // namespace

int mkdisc_add_dir(mkdisc_image& image, int parent, const std::string& name, uint16_t attributes) {
    append_entry(image, parent, name, attributes, 0).directory = true;
    return last_index(image);
}

int mkdisc_add_file(mkdisc_image& image, int parent, const std::string& name,
                    const std::vector<uint8_t>& data, uint16_t attributes, uint8_t fnum) {
    append_entry(image, parent, name, attributes, fnum).data = data;
    return last_index(image);
}

int mkdisc_add_sectors(mkdisc_image& image, int parent, const std::string& name,
                       const std::vector<mkdisc_sector>& sectors, uint16_t attributes, uint8_t fnum) {
    append_entry(image, parent, name, attributes, fnum).sectors = sectors;
    return last_index(image);
}

// A record-only entry whose directory record carries a fixed LSN and size; mkdisc_build gives it
// no sectors and writes no content for it.
int mkdisc_add_record(mkdisc_image& image, int parent, const std::string& name, uint32_t lsn,
                      uint32_t size, uint16_t attributes, uint8_t fnum) {
    mkdisc_entry& e = append_entry(image, parent, name, attributes, fnum);
    e.lsn_field = lsn;
    e.size_field = size;
    return last_index(image);
}

std::vector<uint8_t> mkdisc_dir_record(const std::string& name, uint32_t lsn, uint32_t size,
                                       uint16_t attributes, uint8_t fnum) {
    size_t n = name.size() < 255 ? name.size() : 255;
    // The record is 33 bytes plus the name, padded to even length, plus 10 bytes for attributes
    // (at u+4) and fnum (at u+8). For example, name "A" gives u = 34 and length 44. A 255-byte
    // name would need 298 bytes, so it is capped at 254: the name is cut, and the attribute area
    // is left out by the check below.
    size_t u = 33 + n + ((33 + n) & 1);
    size_t length = u + 10;
    if (length > 254) length = 254;  // the longest even record
    std::vector<uint8_t> r(length, 0);
    r[0] = (uint8_t)length;
    bytes_put_be32(&r[6], lsn);
    bytes_put_be32(&r[14], size);
    // Recorded 1996-01-01 00:00:00.
    r[18] = 96;
    r[19] = 1;
    r[20] = 1;
    // The flags byte marks directories with 0x02 whenever the attributes carry
    // MKDISC_ATTR_DIRECTORY.
    r[25] = (attributes & MKDISC_ATTR_DIRECTORY) ? 0x02 : 0x00;
    bytes_put_be16(&r[30], 1);  // album set sequence number
    r[32] = (uint8_t)n;
    for (size_t i = 0; i < n && 33 + i < length; i++) r[33 + i] = (uint8_t)name[i];
    if (u + 10 <= length) {
        bytes_put_be16(&r[u + 4], attributes);
        r[u + 8] = fnum;
    }
    return r;
}

// Steps must run in this order: directory sizes, then path table size, then directory LSNs, then
// the path table rebuilt with those LSNs, then file LSNs, then overrides. Only after all of that
// are the sectors written.
std::vector<uint8_t> mkdisc_build(mkdisc_image& image) {
    std::vector<int> dirs = directories_breadth_first(image);
    // Directory sizes first: record lengths do not depend on the LSNs.
    for (int d : dirs) {
        mkdisc_entry& e = image.entries[(size_t)d];
        e.sector_count = (uint32_t)(pack_records(records_of(image, d)).size() / MKDISC_FORM1_SIZE);
        e.size = e.sector_count * MKDISC_FORM1_SIZE;
    }
    std::vector<uint8_t> table = path_table(image, dirs);  // for its size
    // An empty path table still reserves one sector, matching the one zero byte written for it
    // below.
    uint32_t next = PATH_TABLE_LSN + sectors_for(table.size() ? table.size() : 1);
    for (int d : dirs) {
        image.entries[(size_t)d].lsn = next;
        next += image.entries[(size_t)d].sector_count;
    }
    table = path_table(image, dirs);  // same size, now with the LSNs
    for (mkdisc_entry& e : image.entries) {
        if (e.directory) continue;
        // Record-only and points_to entries take no sectors; the LSN set here is replaced in the
        // next loop.
        if (e.lsn_field >= 0 || e.points_to >= 0) {
            e.sector_count = 0;
            e.size = 0;
            e.lsn = next;
        } else if (!e.sectors.empty()) {
            e.sector_count = (uint32_t)e.sectors.size();
            // The size counts 2,048 bytes per sector, even when the given sectors are form 2.
            e.size = e.sector_count * MKDISC_FORM1_SIZE;
            e.lsn = next;
        } else {
            e.sector_count = sectors_for(e.data.size());
            e.size = (uint32_t)e.data.size();
            e.lsn = next;
        }
        next += e.sector_count;
    }
    // This runs as a separate pass because a points_to target can come later in entries, so its
    // LSN and size are only final once the loop above has finished.
    for (mkdisc_entry& e : image.entries) {
        if (e.lsn_field >= 0) e.lsn = (uint32_t)e.lsn_field;
        if (e.points_to >= 0) e.lsn = image.entries[(size_t)e.points_to].lsn;
        if (e.size_field >= 0) e.size = (uint32_t)e.size_field;
        else if (e.points_to >= 0) e.size = image.entries[(size_t)e.points_to].size;
    }
    image.sector_count = next;
    image.path_table_lsn = PATH_TABLE_LSN;

    std::vector<uint8_t> out((size_t)next * MKDISC_SECTOR_SIZE, 0);
    // Sectors 0 to 15 are blank sectors with file number 0.
    for (uint32_t lsn = 0; lsn < LABEL_LSN; lsn++) put_sector(out, lsn, 0, mkdisc_sector{});

    // The label holds the standard id blank-padded to 5 bytes, "CD-RTOS" at offset 8, the volume
    // id at 40, the total sector count at 84, the sector size at 130, the path table size and LSN
    // at 136 and 148, and the application id at 574.
    mkdisc_sector label;
    label.submode = MKDISC_SM_DATA;
    label.data.assign(MKDISC_FORM1_SIZE, 0);
    uint8_t* l = label.data.data();
    l[0] = 1;
    memset(l + 1, ' ', 5);
    memcpy(l + 1, image.standard_id.data(), image.standard_id.size() < 5 ? image.standard_id.size() : 5);
    l[6] = 1;
    put_text(l + 8, 32, "CD-RTOS");
    put_text(l + 40, 32, image.volume_id);
    bytes_put_be32(l + 84, next);
    bytes_put_be16(l + 122, 1);
    bytes_put_be16(l + 126, 1);
    bytes_put_be16(l + 130, MKDISC_FORM1_SIZE);
    bytes_put_be32(l + 136, (uint32_t)table.size());
    bytes_put_be32(l + 148, PATH_TABLE_LSN);
    put_text(l + 190, 128, "");
    put_text(l + 318, 128, "");
    put_text(l + 446, 128, "");
    put_text(l + 574, 128, image.application_id);
    put_text(l + 702, 32, "");
    put_text(l + 734, 32, "");
    put_text(l + 766, 32, "");
    put_sector(out, LABEL_LSN, 0, label);

    mkdisc_sector terminator;
    terminator.submode = MKDISC_SM_DATA | MKDISC_SM_EOR;
    terminator.data.assign(MKDISC_FORM1_SIZE, 0);
    terminator.data[0] = 0xFF;
    memcpy(terminator.data.data() + 1, "CD-I ", 5);
    terminator.data[6] = 1;
    put_sector(out, LABEL_LSN + 1, 0, terminator);

    put_data(out, PATH_TABLE_LSN, 0, table.size() ? table : std::vector<uint8_t>(1, 0));
    for (int d : dirs) {
        const mkdisc_entry& e = image.entries[(size_t)d];
        // Packing again gives the same number of sectors measured earlier, since the records'
        // lengths do not depend on the LSNs.
        put_data(out, e.lsn, 0, pack_records(records_of(image, d)));
    }
    for (const mkdisc_entry& e : image.entries) {
        if (e.directory || e.lsn_field >= 0 || e.points_to >= 0) continue;
        if (!e.sectors.empty()) {
            for (size_t k = 0; k < e.sectors.size(); k++) {
                const mkdisc_sector& sector = e.sectors[k];
                // A sector's own fnum is used when it lies in 0 to 255; otherwise the entry's fnum
                // is used.
                uint8_t fnum = sector.fnum >= 0 && sector.fnum <= 255 ? (uint8_t)sector.fnum : e.fnum;
                put_sector(out, e.lsn + (uint32_t)k, fnum, sector);
            }
        } else {
            put_data(out, e.lsn, e.fnum, e.data);
        }
    }
    return out;
}

int mkdisc_write_cue(const std::string& cue_path, const std::string& bin_name) {
    FILE* f = fopen(cue_path.c_str(), "wb");
    if (!f) return -1;
    // Describes one MODE2/2352 track starting at 00:00:00 of the image file. Returns 0, or -1 when
    // opening or closing fails.
    fprintf(f, "FILE \"%s\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n", bin_name.c_str());
    return fclose(f) == 0 ? 0 : -1;
}

std::vector<uint8_t> mkdisc_read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    // An unopenable file yields an empty vector, the same as an empty file.
    if (!f) return bytes;
    for (int c; (c = fgetc(f)) != EOF;) bytes.push_back((uint8_t)c);
    fclose(f);
    return bytes;
}

// Returns -1 when the image cannot be opened, is short-written or fails to close. The cue sheet
// names the image by its base name after the last '/' or '\': "out/disc.bin" becomes "disc.bin".
int mkdisc_write(mkdisc_image& image, const std::string& bin_path, const std::string& cue_path) {
    std::vector<uint8_t> bytes = mkdisc_build(image);
    FILE* f = fopen(bin_path.c_str(), "wb");
    if (!f) return -1;
    size_t written = fwrite(bytes.data(), 1, bytes.size(), f);
    if (fclose(f) != 0 || written != bytes.size()) return -1;
    if (cue_path.empty()) return 0;
    size_t cut = bin_path.find_last_of("/\\");
    return mkdisc_write_cue(cue_path, cut == std::string::npos ? bin_path : bin_path.substr(cut + 1));
}

// Splits path on '/' and skips empty parts, so "", "/" and "a//b" work, and "" returns the root.
// Each part takes the first child with that exact name; -1 is returned as soon as a part is
// missing.
int mkdisc_find(const mkdisc_image& image, const std::string& path) {
    int at = MKDISC_ROOT;
    size_t from = 0;
    while (from <= path.size()) {
        size_t slash = path.find('/', from);
        std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        // Setting from past the end stops the loop after the last part.
        from = slash == std::string::npos ? path.size() + 1 : slash + 1;
        if (part.empty()) continue;
        int found = -1;
        for (size_t i = 0; i < image.entries.size(); i++)
            if (image.entries[i].parent == at && (int)i != at && image.entries[i].name == part) {
                found = (int)i;
                break;
            }
        if (found < 0) return -1;
        at = found;
    }
    return at;
}
