// Process creation (memory, initialised data, relocations, parameters,
// start registers) and the module directory with loading from the disc.
#include <cstdio>
#include <cstring>

#include "disc/disc.h"
#include "tests/os9/os9_test_support.h"

namespace {

class ProcessTest : public os9_test {
protected:
    // Puts a module into 68000 memory; answers its address.
    u32 place(u32 address, const std::vector<u8>& module) {
        // Copies straight into the emulated memory array without going through m68k_write8.
        memcpy(m68k_memory + address, module.data(), module.size());
        return address;
    }
};

TEST_F(ProcessTest, LayoutAndStartRegisters) {
    u32 module = place(0x20000, test_module("sizes", 0x1000, 0x800));
    m68k.insn_count = 12345;
    m68k.insn_deadline = 67890;
    m68k.ccr_z = m68k.ccr_c = 1;
    m68k.d[4] = 0xFFFF;
    m68k.event_pending = 1;
    u32 data = os9_create_process(module, 7, 0, 0, 0, 3);
    EXPECT_EQ(data, OS9_HEAP_START);
    // d6 is the data size: 0x1000 memory + 0x800 stack + 0x100, with no parameters, makes 0x1900.
    // a1 marks the top of that block, a5 and a7 sit 16 bytes below it, and a6 points 0x8000 into
    // the data.
    EXPECT_EQ(m68k.a[1], data + 0x1900);
    EXPECT_EQ(m68k.a[5], data + 0x18F0);
    EXPECT_EQ(m68k.a[7], data + 0x18F0);
    EXPECT_EQ(m68k.a[6], data + 0x8000);
    EXPECT_EQ(m68k.a[3], module);
    EXPECT_EQ(m68k.d[0], 7u);
    EXPECT_EQ(m68k.d[2], 128u);
    EXPECT_EQ(m68k.d[3], 3u);
    EXPECT_EQ(m68k.d[4], 0u);
    EXPECT_EQ(m68k.d[6], 0x1900u);
    EXPECT_EQ(m68k.pc, module + MKMODULE_CODE_OFFSET);
    EXPECT_EQ(m68k_get_sr(), 0u);
    EXPECT_EQ(m68k.event_pending, 0);
    // The instruction count and deadline survive process creation, while the flags, d4 and the
    // pending event are cleared.
    EXPECT_EQ(m68k.insn_count, 12345);
    EXPECT_EQ(m68k.insn_deadline, 67890);
    EXPECT_EQ(os9_mem_high_water(), data + 0x1900);
}

TEST_F(ProcessTest, ParametersAndExtraMemory) {
    u32 module = place(0x20000, test_module("params", 0x100, 0x100));
    put_text(0x3000, "hello");
    u32 data = os9_create_process(module, 2, 0x3000, 5, 0x40, 0);
    // 0x40 extra + 0x100 memory + 0x100 stack + 16 (5 parameter bytes rounded up to 16) + 256
    // gives 0x350.
    u32 size = 0x40 + 0x100 + 0x100 + 16 + 256;
    EXPECT_EQ(m68k.d[6], size);
    EXPECT_EQ(m68k.a[1], data + size);
    EXPECT_EQ(m68k.a[5], data + size - 32);  // 16 bytes for 5, then 16 more
    EXPECT_EQ(m68k.d[5], 5u);
    EXPECT_EQ(std::string((const char*)m68k_memory + m68k.a[5], 5), "hello");
    EXPECT_EQ(m68k_read8(m68k.a[5] + 5), 0);
}

TEST_F(ProcessTest, InitialisedDataAndRelocations) {
    mkmodule_layout layout;
    layout.name = "reloc";
    layout.code = {0x4E, 0x75};
    layout.mem = 0x20000;
    layout.has_idata = true;
    layout.idata_offset = 0x10;
    // The block is copied to data + 0x10. Code references add the module address (0x48 becomes
    // module + 0x48) and data references add the data address (0x20 and 0x10). 0x12345678 has no
    // reference and stays as it is, and data + 0x0C below the block stays 0.
    layout.idata = {0, 0, 0, 0x48, 0, 0, 0, 0x20, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0x10};
    layout.code_refs = {0x10};
    // A reference beyond 64 KiB takes a second group of the data list.
    layout.data_refs = {0x14, 0x1C, 0x10000};
    u32 module = place(0x20000, mkmodule_build(layout));
    u32 data = os9_create_process(module, 2, 0, 0, 0, 0);
    EXPECT_EQ(m68k_read32(data + 0x0C), 0u);
    EXPECT_EQ(m68k_read32(data + 0x10), module + 0x48);
    EXPECT_EQ(m68k_read32(data + 0x14), data + 0x20);
    EXPECT_EQ(m68k_read32(data + 0x18), 0x12345678u);
    EXPECT_EQ(m68k_read32(data + 0x1C), data + 0x10);
    EXPECT_EQ(m68k_read32(data + 0x10000), data);
}

TEST_F(ProcessTest, NoInitialisedDataOrRelocationsAtOffsetZero) {
    // Offsets of 0 mean none: the header itself is not read as a block.
    u32 module = place(0x20000, test_module("plain"));
    u32 data = os9_create_process(module, 2, 0, 0, 0, 0);
    for (u32 i = 0; i < 0x100; i++) ASSERT_EQ(m68k_read8(data + i), 0) << i;
}

TEST_F(ProcessTest, BadModuleFieldsStayInsideMemory) {
    // An initialised-data block claiming 4 GiB, relocations without an end
    // group: the copy stops at the memory's end and the walk after one pass
    // through memory.
    u32 module = place(0x20000, test_module("bad"));
    m68k_write32(module + M_IDATA, 0x100);
    m68k_write32(module + 0x100, 0);
    m68k_write32(module + 0x104, 0xFFFFFFFF);
    m68k_write32(module + M_IREFS, 0x200);
    for (u32 a = module + 0x200; a < module + 0x10000; a += 4) m68k_write32(a, 0x00010001);
    os9_create_process(module, 2, 0, 0, 0, 0);
    // The process still starts at the entry read from M_EXEC, so creation ran to its end despite
    // the bad fields.
    EXPECT_EQ(m68k.pc, module + m68k_read32(module + M_EXEC));
}

TEST_F(ProcessTest, SizesBeyondTheHeapEndTheProgram) {
    u32 module = place(0x20000, test_module("huge"));
    // 0xFFFFFFF0 would wrap the 32-bit size to a small block.
    EXPECT_EXIT(os9_create_process(module, 2, 0x3000, 0xFFFFFFF0, 0, 0), ::testing::ExitedWithCode(1),
                "out of memory creating process");
    EXPECT_EXIT(os9_create_process(module, 2, 0, 0, OS9_HEAP_SIZE, 0), ::testing::ExitedWithCode(1),
                "out of memory creating process");
}

TEST_F(ProcessTest, FixedPlacementAndHeapPlacement) {
    open_disc({{"cdi_bumper", test_module("cdi_bumper")}, {"other", test_module("other")}});
    // Taking 0x100 bytes first moves the heap load of "other" to OS9_HEAP_START + 0x100.
    // cdi_bumper still goes to its fixed address 0xE0000, and the name lookup ignores case.
    os9_mem_alloc(0x100, nullptr);
    os9_module_entry* bumper = os9_module_load("CDI_BUMPER");
    ASSERT_NE(bumper, nullptr);
    EXPECT_EQ(bumper->addr, 0xE0000u);
    EXPECT_STREQ(bumper->name, "cdi_bumper");
    EXPECT_EQ(bumper->links, 1u);
    os9_module_entry* other = os9_module_load("other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->addr, OS9_HEAP_START + 0x100);
    EXPECT_EQ(log_count("loaded module 'other' at 140100 size"), 1);
}

TEST_F(ProcessTest, FileWithTwoModules) {
    std::vector<u8> first = test_module("first"), second = test_module("second");
    std::vector<u8> file = mkmodule_concat({first, second});
    open_disc({{"pair", file}});
    os9_module_entry* row = os9_module_load("pair");
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->name, "first");
    ASSERT_EQ(os9_module_count, 2);
    // The second module follows the first at its size rounded up to 4: a size of 0x51 would put it
    // 0x54 bytes on.
    EXPECT_EQ(os9_modules[1].addr, row->addr + ((first.size() + 3) & ~3u));
    EXPECT_NE(os9_module_find("SECOND"), nullptr);
}

TEST_F(ProcessTest, LoadOfAKnownNameReadsNothing) {
    open_disc({{"twice", test_module("twice")}});
    ASSERT_NE(os9_module_load("twice"), nullptr);
    disc_close_image();
    // The disc is closed, so this second load can only succeed through the directory. It only
    // raises links to 2 and adds no entry.
    os9_module_entry* again = os9_module_load("TWICE");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->links, 2u);
    EXPECT_EQ(os9_module_count, 1);
}

TEST_F(ProcessTest, FilesThatLoadNoModule) {
    std::vector<u8> not_module(256, 0x11);
    std::vector<u8> zero_size = test_module("zero");
    zero_size[4] = zero_size[5] = zero_size[6] = zero_size[7] = 0;  // M$Size 0 stops the walk
    open_disc({{"junk", not_module}, {"zero", mkmodule_concat({zero_size, test_module("hidden")})}});
    EXPECT_EQ(os9_module_load("junk"), nullptr);
    EXPECT_EQ(os9_module_load("absent"), nullptr);
    // A zero M$Size stops the walk after the first module, so "hidden" is never entered.
    ASSERT_NE(os9_module_load("zero"), nullptr);
    EXPECT_EQ(os9_module_find("hidden"), nullptr);
}

TEST_F(ProcessTest, DirectoryHoldsSixteenModules) {
    std::vector<std::vector<u8>> modules;
    for (int i = 0; i < 17; i++) {
        char name[16];
        snprintf(name, sizeof name, "m%d", i);
        modules.push_back(test_module(name));
    }
    open_disc({{"many", mkmodule_concat(modules)}, {"more", test_module("more")}});
    ASSERT_NE(os9_module_load("many"), nullptr);
    // The 17th module is dropped at OS9_MAX_MODULES. Loading "more" then fails too, and each
    // refusal logs "module directory full", giving the count of 2.
    EXPECT_EQ(os9_module_count, OS9_MAX_MODULES);
    EXPECT_EQ(os9_module_find("m16"), nullptr);
    EXPECT_EQ(os9_module_load("more"), nullptr);
    EXPECT_EQ(log_count("module directory full"), 2);
}

TEST_F(ProcessTest, MainModuleStartsProcessOne) {
    std::vector<u8> image = test_module("cdi_loader", 0x200);
    os9_start_main_module(image.data(), (u32)image.size());
    ASSERT_EQ(os9_module_count, 1);
    EXPECT_STREQ(os9_modules[0].name, "cdi_loader");
    EXPECT_EQ(os9_modules[0].addr, OS9_MAIN_MODULE_ADDRESS);
    u32 data = OS9_HEAP_START;
    EXPECT_EQ(m68k.d[0], 1u);
    EXPECT_EQ(m68k.d[3], 3u);
    EXPECT_EQ(m68k.pc, OS9_MAIN_MODULE_ADDRESS + MKMODULE_CODE_OFFSET);
    EXPECT_EQ(expected_a5, data + 0 + 8);  // the word at data + 4 is 0
    EXPECT_EQ(log_count("main module 'cdi_loader' at 100000, data 140000, a5=140008, entry 100048"), 1);
    EXPECT_EQ(os9_current_pid(), 1u);
}

TEST_F(ProcessTest, EmptyBootImageCopiesNothing) {
    // An empty file may come back without a buffer.
    os9_start_main_module(nullptr, 0);
    ASSERT_EQ(os9_module_count, 1);
    EXPECT_EQ(os9_modules[0].addr, OS9_MAIN_MODULE_ADDRESS);
    // With no bytes copied, the zeroed memory gives an entry offset of 0, so the pc is the load
    // address itself.
    EXPECT_EQ(m68k.pc, OS9_MAIN_MODULE_ADDRESS);
}

TEST_F(ProcessTest, NoProcessBeforeBootMeansPidOne) {
    os9_reset();
    EXPECT_EQ(os9_current_process, nullptr);
    // With no current process, the pid falls back to 1, which counts as the main process.
    EXPECT_EQ(os9_current_pid(), 1u);
    EXPECT_EQ(os9_is_main_process(), 1);
}

}  // namespace
