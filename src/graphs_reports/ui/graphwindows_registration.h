#pragma once
// Registers the graph windows with the main window's window registry for as long as it lives.

class TFileController;

class TGraphWindowsRegistration
{
public:
    // The controller outlives the registration; the average-workplace window follows its records.
    explicit TGraphWindowsRegistration(TFileController &controller);
    ~TGraphWindowsRegistration();
    TGraphWindowsRegistration(const TGraphWindowsRegistration &) = delete;
    TGraphWindowsRegistration &operator=(const TGraphWindowsRegistration &) = delete;
};
