// Speed of the alarm timers with 1,000 of them: a scheduling pass (what every change of the
// list, every switch and every armed tick costs), and writing and reading an ini file that
// holds them through the main window. Each should stay well under 10 ms. bench/timers_idle.sh
// measures what armed timers cost an idle program.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "app/main_form.h"
#include "app/settings_host.h"
#include "timers/scheduler.h"

namespace {

constexpr int kTimers = 1000;
const QString kProfile = QStringLiteral("timerbench");

// Runs nothing: the pass is measured, not what the timers do.
class IdleActions final : public ITimerActions {
 public:
  bool Playing() const override { return false; }
  void StopTrack() override {}
  bool OpenPath(const QString&) override { return false; }
  void ShowMusicPage() override {}
  void SaveTimerList() override {}
  int GroupCount() const override { return 0; }
  QString GroupEntry(int) const override { return {}; }
  int GroupRowCount() const override { return 0; }
  bool GroupRowSelected() const override { return false; }
  void SelectGroupRow(int) override {}
  void ShuffleFileList() override {}
  void ShuffleMusicList() override {}
  int FileCount() const override { return 0; }
  int FileIndex() const override { return -1; }
  int FileRowCount() const override { return 0; }
  void MakeFileCurrent(int) override {}
  void LoadMusicList() override {}
  int MusicCount() const override { return 0; }
  int MusicIndex() const override { return -1; }
  int MusicRowCount() const override { return 0; }
  void MakeMusicCurrent(int) override {}
  void OpenCurrentTrack() override {}
  void PlayFromStart() override {}
};

class IdleClock final : public IClockTimer {
 public:
  void SetInterval(int ms) override { interval_ = ms; }
  int Interval() const override { return interval_; }
  void SetEnabled(bool on) override { on_ = on; }
  bool Enabled() const override { return on_; }

 private:
  int interval_ = 60000;
  bool on_ = false;
};

// Timers of every kind of day: every day, weekdays, single days, a few disabled.
TimerList ManyTimers() {
  TimerList timers;
  for (int i = 0; i < kTimers; ++i) {
    CMusicTimer t;
    t.SettingName = QStringLiteral("Timer %1").arg(i);
    t.FileName = QStringLiteral("/home/user/Music/Alarm %1").arg(i);
    t.Time = (i * 37) % 1440;
    t.Day = i % 3 == 0 ? kTimerEveryDay : (1 << (i % 7)) | (i % 5 == 0 ? 62 : 0);
    t.Enabled = i % 10 != 0;
    timers.append(TimerListEntry{t.SettingName, t});
  }
  return timers;
}

void BM_SchedulePass(benchmark::State& state) {
  TimerList timers = ManyTimers();
  bool enabled = true;
  IdleClock clock;
  IdleActions actions;
  CTimerScheduler scheduler(timers, enabled, nullptr, clock, actions);
  for (auto _ : state) {
    scheduler.ScheduleTimers();
    benchmark::DoNotOptimize(scheduler.NextTimer());
  }
}
BENCHMARK(BM_SchedulePass)->Unit(benchmark::kMicrosecond);

std::unique_ptr<TMainForm> FormWithTimers() {
  auto form = std::make_unique<TMainForm>(ProgramParts());
  form->TimerList = ManyTimers();
  form->SettingsHost().RefreshTimerList();
  return form;
}

void BM_SaveSettingsWithTimers(benchmark::State& state) {
  auto form = FormWithTimers();
  for (auto _ : state) form->SettingsStore().SaveSettings(kProfile);
}
BENCHMARK(BM_SaveSettingsWithTimers)->Unit(benchmark::kMillisecond);

void BM_LoadSettingsWithTimers(benchmark::State& state) {
  FormWithTimers()->SettingsStore().SaveSettings(kProfile);
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<TMainForm>(ProgramParts());
    state.ResumeTiming();
    form->SettingsStore().LoadSettings(kProfile);
    state.PauseTiming();
    if (form->TimerList.size() != kTimers) state.SkipWithError("the timers did not come back");
    form.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadSettingsWithTimers)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
