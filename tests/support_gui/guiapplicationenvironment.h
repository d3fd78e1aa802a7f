#pragma once
// Fonts and painting need a QGuiApplication, and GoogleTest's own main makes none. A test executable
// that paints registers this environment once:
//   static auto *const gui = testing::AddGlobalTestEnvironment(new TGuiApplicationEnvironment);
// It runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include <gtest/gtest.h>

#include <memory>

class QGuiApplication;

class TGuiApplicationEnvironment : public testing::Environment
{
public:
    TGuiApplicationEnvironment();
    ~TGuiApplicationEnvironment() override;
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<QGuiApplication> FApplication;
};
