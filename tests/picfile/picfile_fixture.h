// A reset paint program on a powered machine whose disk is a fresh temporary folder, with
// the interrupt handlers installed, and helpers for files (speaker_edges comes from
// tests/speaker_edges.h). A routine that waits for input the test did not give fails the
// test at once (tests/wait_limit.h).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/entry.h"
#include "core/paint/paint_main.h"
#include "core/program/program.h"
#include "display/raster.h"
#include "display/video.h"
#include "machine/machine.h"
#include "tests/speaker_edges.h"
#include "tests/wait_limit.h"

class PicfileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        disk = std::filesystem::temp_directory_path()
            / (std::string("pictavel_") + info->test_suite_name() + "_" + info->name() + "_"
                + std::to_string(getpid()));
        std::filesystem::remove_all(disk);
        std::filesystem::create_directories(disk);
        pc::MachineConfig config;
        config.disk_dir = disk.string();
        pc::machine_power_on(config);
        reset_program_state(PAINT_PROGRAM);
        set_video_mode(9);
        install_interrupts();
        pc::enable_interrupts();
        limit_waits();
    }
    void TearDown() override
    {
        end_wait_limit();
        remove_interrupts();
        std::filesystem::remove_all(disk);
    }

    void write_file(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(disk / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> read_file(const std::string& name)
    {
        // A missing file reads as an empty vector, with no error.
        std::ifstream in(disk / name, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }
    std::filesystem::path disk;
};
