#pragma once
#include "player/LoadReport.h"
#include "player/PlayerMode.h"
#include <string>

// --verbose: the load report, printed on standard error after the first
// frame. The player charges the steps of its loading to report(); the
// mode charges the last, the start of the show, which runs after every
// mode before it in the player's list has started (a capture decodes the
// music there).
class LoadReportMode : public PlayerMode {
public:
    // The clock for "first frame" starts here. `lastStep` names what the
    // start of the show does.
    explicit LoadReportMode(std::string lastStep) : lastStep_(std::move(lastStep)) {}

    LoadReport& report() { return report_; }

    void showStarted(const PlayedShow& show) override;
    void frameDrawn(float time) override;

private:
    LoadReport report_;
    std::string lastStep_;
    bool printed_ = false;
};
