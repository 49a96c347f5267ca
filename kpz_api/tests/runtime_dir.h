#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

// A fresh runtime root (SEACLIENT_RUNTIME_DIR) for each test.
class RuntimeDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kpz-api-test-XXXXXX";
        m_root = ::mkdtemp(pattern);
        ::setenv("SEACLIENT_RUNTIME_DIR", m_root.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("SEACLIENT_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    const std::string& root() const { return m_root; }

private:
    std::string m_root;
};
