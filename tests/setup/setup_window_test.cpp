// The setup run as the technician lives it: the real main dialog and its
// worker run the real setup against the local delivery and status services
// (reached as the prefix's proxy) on a simulated PC, with the Depotron
// stand-ins. Only the Windows log-on is answered by the test, since Wine's
// LogonUserW accepts everybody; the survey is a stand-in that gives the
// window its texts. Everything the runs change in the prefix is put back.

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/resource.h"
#include "framework/scoped_handle.h"
#include "run_messages.h"
#include "setup_test_support.h"
#include "simulated_pc.h"
#include "support/com.h"
#include "support/dialog_texts.h"
#include "support/fake_console_tools.h"
#include "support/fake_depotron.h"
#include "support/files.h"
#include "support/local_services.h"
#include "support/programs.h"
#include "support/registry.h"
#include "support/terminal_state.h"
#include "support/window_driver.h"
#include "sysops/folders.h"
#include "sysops/product_paths.h"
#include "sysops/registry.h"
#include "sysops/startup_shortcut.h"
#include "sysops/terminal_values.h"

namespace {

using namespace apptest;
using test_support::FakeToolsFolder;
using test_support::PathExists;
using test_support::ReadBytes;
using test_support::ScopedFile;
using test_support::ScopedProgram;

using setup_test::kCheckError;
using setup_test::kCheckFailed;
using setup_test::kDownloadFailed;
using setup_test::kGroupNotFound;
using setup_test::kLogonRefused;
using setup_test::kNotStarted;

using sysops::kEmbeddedLogonKey;
using sysops::kUnattendSettingsKey;
using sysops::kWindowsUpdatePolicyKey;
using sysops::kWinlogonKey;

// The groups and boxes of these tests (the services' data format).
const char kData[] =
    "[group lf-group]\nversion=5.2.0\nline-ends=lf\n"
    "[group varnel-6]\nversion=6.0.0\n"
    "[group ../installer/x]\nversion=6.0.0\n"
    "[group no-installer]\nversion=5.3.0\n"
    "[installer 5.3.0]\nstatus=404\n"
    "[group cut-installer]\nversion=5.4.0\n"
    "[installer 5.4.0]\ncut=1000\n"
    "[box VT0002]\npassword=a&b #1=2\n"
    "[box refused]\npassword=right\nerror=送信BOX停止中\n"
    "[box broken]\nstatus=500\n"
    "[box cut]\nbody=##COMPLETE## and more\ncut=3\n"
    "[box start]\nbody=##ERROR## at the start<\n"
    "[box no-blank]\nbody=<p>##ERROR##no-blank<br>\n"
    "[box no-bracket]\nbody=<p>##ERROR## no bracket\n"
    "[box both]\nbody=<p>##ERROR## old<br>##COMPLETE##</p>\n";

// The real setup run, asking this log-on check instead of Windows; it notes
// the message each run leaves.
class SetupBodies : public TestBodies {
 public:
  explicit SetupBodies(bool acceptLogon) : logon(acceptLogon) {
    setup = [this](IProgressSink& progress, const setup::SetupInputs& inputs) {
      setup::SetupOutcome outcome = setup::RunSetup(progress, inputs, logon);
      std::lock_guard<std::mutex> lock(mutex_);
      last_message_ = outcome.error_text;
      return outcome;
    };
  }
  std::wstring LastMessage() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_message_;
  }
  setup_test::FixedLogon logon;

 private:
  mutable std::mutex mutex_;
  std::wstring last_message_;
};

struct WindowInputs {
  std::wstring group = L"lf-group";
  std::wstring box_id = L"VT0002";
  std::wstring box_password = L"a&b #1=2";
  std::wstring process_group = L"PG-7";
  std::wstring user = L"端末";
  std::wstring password = L"";
  std::wstring domain = L"VARNEL-PC";
};

SurveyResultMap SurveyOf(const WindowInputs& in, const wchar_t* state) {
  return {{IDC_EDIT_DELIVERY_GROUP, in.group},    {IDC_EDIT_SENDBOX_ID, in.box_id},
          {IDC_EDIT_SENDBOX_PASSWORD, in.box_password}, {IDC_EDIT_PROCESS_GROUP_ID, in.process_group},
          {IDC_EDIT_LOGON_USER, in.user},          {IDC_EDIT_LOGON_PASSWORD, in.password},
          {IDC_EDIT_LOGON_DOMAIN, in.domain},      {IDC_STATIC_AUTO_LOGON, state}};
}

std::wstring WinlogonValue(const wchar_t* name) {
  return sysops::ReadRegistryString(sysops::MachinePath({kWinlogonKey, name}), L"<none>");
}

bool MachineValueExists(const std::wstring& key, const wchar_t* name) {
  return test_support::QueryRaw(HKEY_LOCAL_MACHINE, key, name).status == ERROR_SUCCESS;
}

DWORD MachineDword(const wchar_t* key, const wchar_t* name) {
  return sysops::ReadRegistryDword(sysops::MachinePath({key, name}));
}

simulated_pc::State PcState() {
  simulated_pc::State state;
  EXPECT_TRUE(simulated_pc::LoadState(&state));
  return state;
}

bool AllTimeOutsZero(const simulated_pc::TimeOuts& t) {
  return t.monitor_ac == 0 && t.monitor_dc == 0 && t.standby_ac == 0 && t.standby_dc == 0 &&
         t.hibernate_ac == 0 && t.hibernate_dc == 0 && t.disk_ac == 0 && t.disk_dc == 0;
}

// The Windows Update service as the service control manager reports it.
class UpdateService {
 public:
  UpdateService()
      : manager_(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)),
        service_(manager_ ? ::OpenServiceW(manager_.get(), L"wuauserv",
                                           SERVICE_START | SERVICE_QUERY_STATUS |
                                               SERVICE_QUERY_CONFIG)
                          : nullptr) {}
  bool ok() const { return static_cast<bool>(service_); }
  DWORD State() const {
    SERVICE_STATUS status{};
    return ::QueryServiceStatus(service_.get(), &status) ? status.dwCurrentState : 0;
  }
  DWORD StartType() const {
    DWORD size = 0;
    ::QueryServiceConfigW(service_.get(), nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    if (size == 0 || !::QueryServiceConfigW(service_.get(), config, size, &size)) return ~0u;
    return config->dwStartType;
  }
  bool StartAndWait() {
    if (State() != SERVICE_RUNNING) ::StartServiceW(service_.get(), 0, nullptr);
    return WaitFor(SERVICE_RUNNING);
  }
  bool WaitFor(DWORD state) const {
    return WaitUntil([&] { return State() == state; }, kRunWaitMs);
  }

 private:
  fw::ScopedServiceHandle manager_;
  fw::ScopedServiceHandle service_;
};

class SetupWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(com_.ok());
    ASSERT_TRUE(services_.ok()) << services_.problem();
    ASSERT_TRUE(proxy_.ok());
    ASSERT_TRUE(services_.WriteData(kData));
    ASSERT_TRUE(depotron_.ok()) << "no Depotron stand-ins: VTS_FAKE_DEPOTRON_DIR";
    ASSERT_TRUE(pc_.ok()) << testing::PrintToString(pc_.failure());
    ASSERT_TRUE(terminal_.ok());
    depotron_.Remove();
    files_.DeleteAll();
    ASSERT_FALSE(sysops::IsTerminalInStartup()) << "another shortcut to the terminal is in the way";
  }
  void TearDown() override {
    CloseWindow();
    depotron_.Remove();
  }

  // Opens the window with a survey that shows `inputs`, the second survey
  // marking itself in the automatic log-on label, and waits until it is idle.
  void OpenWindow(const WindowInputs& inputs, bool acceptLogon = true, bool sendBoxEditable = true) {
    CloseWindow();
    bodies_ = std::make_shared<SetupBodies>(acceptLogon);
    bodies_->survey = [bodies = bodies_.get(), inputs, sendBoxEditable](IProgressSink&) {
      return SurveyShowing(SurveyOf(inputs, bodies->survey_runs == 1 ? L"first" : L"second"),
                           sendBoxEditable);
    };
    run_ = std::make_unique<AppRun>(bodies_);
    hwnd_ = run_->Dialog();
    weak_ = run_->DialogObject();
    ASSERT_NE(hwnd_, nullptr);
    ASSERT_TRUE(WaitForIdle());
  }
  void CloseWindow() {
    if (!run_) return;
    run_.reset();
    WaitUntil([&] { return weak_.expired(); });
  }
  bool WaitForIdle(DWORD timeoutMs = 15000) {
    return WaitUntil(
        [&] {
          return Enabled(hwnd_, IDC_BUTTON_START) && !Visible(hwnd_, IDC_PROGRESS) &&
                 run_->CurrentMessageBox() == nullptr;
        },
        timeoutMs);
  }

  // Presses the start button and answers Yes to the confirmation.
  void StartSetup() {
    mark_ = services_.RequestCount();
    Press(Item(hwnd_, IDC_BUTTON_START));
    HWND box = run_->WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(ReadMessageBox(box).text, kConfirmSetup);
    Answer(box, IDYES);
    ASSERT_TRUE(WaitUntil([&] { return run_->CurrentMessageBox() != box; }));
  }
  // The box the run ends with (the whole run may take a while), answered OK.
  MessageBoxView FinalBox() {
    MessageBoxView view;
    HWND box = run_->WaitForMessageBox(kRunWaitMs);
    EXPECT_NE(box, nullptr) << "the run showed no message";
    if (!box) return view;
    view = ReadMessageBox(box);
    EXPECT_EQ(view.caption, kAppName);
    EXPECT_EQ(view.buttons, std::vector<int>{IDOK});
    Answer(box, IDOK);
    WaitUntil([&] { return run_->CurrentMessageBox() != box; });
    return view;
  }
  std::vector<test_support::ServiceRequest> Sent() const { return services_.RequestsSince(mark_); }
  std::vector<std::string> SentPaths() const {
    std::vector<std::string> paths;
    for (const auto& request : Sent()) paths.push_back(request.path);
    return paths;
  }

  // The shortcut search uses shell-link objects on this thread.
  test_support::ScopedCom com_;
  test_support::LocalServices services_;
  test_support::ProxyScope proxy_{services_.port()};
  test_support::FakeDepotron depotron_;
  ScopedProgram terminal_{depotron_.builtTerminal(), sysops::GetTerminalProgramPath()};
  simulated_pc::ScopedSimulatedPc pc_{simulated_pc::Edition::kIot, FakeToolsFolder()};
  test_support::TerminalValues values_;
  test_support::ProductFiles files_;

  std::unique_ptr<AppRun> run_;
  std::shared_ptr<SetupBodies> bodies_;
  std::weak_ptr<TestDialog> weak_;
  HWND hwnd_ = nullptr;
  size_t mark_ = 0;
};

TEST_F(SetupWindow, ARefusedLogOnAsksNoServiceAtAll) {
  OpenWindow(WindowInputs(), false);
  StartSetup();
  const MessageBoxView box = FinalBox();
  EXPECT_EQ(box.text, kLogonRefused);
  EXPECT_EQ(box.icon, MessageBoxView::kExclamation);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Text(Item(hwnd_, IDC_EDIT_SENDBOX_PASSWORD)), L"a&b #1=2");
  ASSERT_EQ(bodies_->logon.asked.size(), 1u);
  EXPECT_EQ(bodies_->logon.asked[0], (std::vector<std::wstring>{L"端末", L"VARNEL-PC", L""}));
}

TEST_F(SetupWindow, EveryRefusedValidationEndsTheRunWithItsMessageAndChangesNothing) {
  struct Case {
    const wchar_t* group;
    const wchar_t* box;
    const wchar_t* password;
    std::wstring message;
    std::vector<std::string> paths;  // what reaches the services, in order
  };
  const std::string descriptor = "/depotron/version/lf-group.ini";
  const std::string check = "/kakonotify_send/setup_check.cgi";
  const Case cases[] = {
      {L"no-such-group", L"VT0002", L"a&b #1=2", kGroupNotFound,
       {"/depotron/version/no-such-group.ini"}},
      {L"lf-group", L"broken", L"x", kCheckFailed, {descriptor, check}},
      {L"lf-group", L"cut", L"x", kCheckFailed, {descriptor, check}},
      {L"lf-group", L"refused", L"wrong",
       L"ステイタス通知用 送信BOXが利用できません\n ( ※送信BOX停止中 )", {descriptor, check}},
      {L"lf-group", L"unknown-box", L"x",
       L"ステイタス通知用 送信BOXが利用できません\n ( ※送信BOXIDが登録されていません )",
       {descriptor, check}},
      {L"lf-group", L"start", L"x", kCheckError, {descriptor, check}},
      {L"lf-group", L"no-blank", L"x", kCheckError, {descriptor, check}},
      {L"lf-group", L"no-bracket", L"x", kCheckError, {descriptor, check}},
  };
  const std::wstring userBefore = WinlogonValue(L"DefaultUserName");
  const std::wstring planBefore = PcState().active_plan;
  OpenWindow(WindowInputs());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.box)));
    ClearAndType(Item(hwnd_, IDC_EDIT_DELIVERY_GROUP), c.group);
    ClearAndType(Item(hwnd_, IDC_EDIT_SENDBOX_ID), c.box);
    ClearAndType(Item(hwnd_, IDC_EDIT_SENDBOX_PASSWORD), c.password);
    StartSetup();
    const MessageBoxView box = FinalBox();
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(box.icon, MessageBoxView::kExclamation);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(SentPaths(), c.paths);
    EXPECT_EQ(Text(Item(hwnd_, IDC_EDIT_SENDBOX_ID)), c.box) << "the inputs stay as typed";
  }
  // Nothing of the configuration happened.
  EXPECT_EQ(WinlogonValue(L"DefaultUserName"), userBefore);
  EXPECT_EQ(PcState().active_plan, planBefore);
  EXPECT_FALSE(PathExists(files_.settings.path()));
  EXPECT_FALSE(PathExists(files_.reboot_signal.path()));
  EXPECT_FALSE(sysops::IsTerminalInStartup());
}

TEST_F(SetupWindow, UnwritableAutoLogonValuesStopTheRunWithTheGeneralMessage) {
  const std::wstring planBefore = PcState().active_plan;
  OpenWindow(WindowInputs());
  {
    setup_test::MachineKeyWritingDenied denial(kWinlogonKey);
    ASSERT_TRUE(denial.denied());
    StartSetup();
    const MessageBoxView box = FinalBox();
    EXPECT_EQ(box.text, kSetupFailed);
    EXPECT_EQ(box.icon, MessageBoxView::kInformation);
    EXPECT_EQ(bodies_->LastMessage(), L"") << "the run left a message";
    ASSERT_TRUE(WaitForIdle());
  }
  // The two validations, then nothing: no step from the power plan on.
  EXPECT_EQ(SentPaths(), (std::vector<std::string>{"/depotron/version/lf-group.ini",
                                                   "/kakonotify_send/setup_check.cgi"}));
  EXPECT_EQ(PcState().active_plan, planBefore);
  EXPECT_FALSE(MachineValueExists(kWindowsUpdatePolicyKey, L"NoAutoUpdate"));
  EXPECT_FALSE(MachineValueExists(kEmbeddedLogonKey, L"BrandingNeutral"));
  EXPECT_FALSE(sysops::IsTerminalInStartup());
  EXPECT_FALSE(PathExists(files_.settings.path()));
  EXPECT_FALSE(PathExists(files_.reboot_signal.path()));
  EXPECT_FALSE(PathExists(files_.package.path()));
  EXPECT_FALSE(depotron_.Installed());
}

TEST_F(SetupWindow, AFirstRunInstallsDepotronAndASecondStartsIt) {
  UpdateService update;
  ASSERT_TRUE(update.ok());
  const DWORD startType = update.StartType();
  ASSERT_TRUE(update.StartAndWait());
  ASSERT_FALSE(depotron_.Installed());

  // First run: no Depotron yet. The window closes at once, the package
  // opened, and it installs the updater.
  OpenWindow(WindowInputs());
  StartSetup();
  ASSERT_TRUE(run_->WaitForEnd(kRunWaitMs)) << "the window stayed open";
  EXPECT_EQ(run_->MessageBoxesShown(), 1) << "only the confirmation";
  ASSERT_TRUE(WaitUntil([&] { return weak_.expired(); }));
  EXPECT_EQ(run_->EndCode(), 1);
  ASSERT_TRUE(WaitUntil([&] { return depotron_.Installed(); }, kRunWaitMs));
  EXPECT_TRUE(depotron_.WaitForInstallers(kRunWaitMs));

  // What reached the services: the descriptor, the check with the password
  // exactly as typed (no stray parameter), the installer of the version
  // read from a descriptor with bare line feeds.
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].path, "/depotron/version/lf-group.ini");
  EXPECT_EQ(sent[0].authorization, "Basic ZGVwb3Q6VnRzLTIwMjY");
  EXPECT_EQ(sent[1].path, "/kakonotify_send/setup_check.cgi");
  EXPECT_EQ(sent[1].authorization, "Basic bm90aWZ5LWNoZWNrOnZ0cy1sb2NhbC0yMDI2");
  EXPECT_EQ(sent[1].query,
            (std::vector<std::pair<std::string, std::string>>{{"userid", "VT0002"},
                                                              {"password", "a&b #1=2"}}));
  EXPECT_EQ(sent[2].path, "/depotron/installer/Depotron/5.2.0/VarnelDepotron.msi");
  EXPECT_EQ(sent[2].status, 200);

  // The PC after the run.
  EXPECT_EQ(WinlogonValue(L"AutoAdminLogon"), L"1");
  EXPECT_EQ(WinlogonValue(L"DefaultUserName"), L"端末");
  EXPECT_EQ(WinlogonValue(L"DefaultDomainName"), L"VARNEL-PC");
  EXPECT_EQ(WinlogonValue(L"DefaultPassword"), L"");
  simulated_pc::State pc = PcState();
  EXPECT_EQ(pc.active_plan, L"SCHEME_MIN");
  ASSERT_TRUE(pc.ActivePlan());
  EXPECT_TRUE(AllTimeOutsZero(pc.ActivePlan()->timeouts));
  EXPECT_EQ(MachineDword(kWindowsUpdatePolicyKey, L"NoAutoUpdate"), 1u);
  EXPECT_TRUE(update.WaitFor(SERVICE_STOPPED));
  EXPECT_EQ(update.StartType(), startType);
  // Both features are switched on, to take effect at the next start.
  ASSERT_TRUE(pc.FeatureState(L"Client-EmbeddedLogon"));
  EXPECT_EQ(*pc.FeatureState(L"Client-EmbeddedLogon"), L"Enable Pending");
  ASSERT_TRUE(pc.FeatureState(L"Client-EmbeddedBootExp"));
  EXPECT_EQ(*pc.FeatureState(L"Client-EmbeddedBootExp"), L"Enable Pending");
  for (const wchar_t* value : {L"BrandingNeutral", L"HideAutoLogonUI", L"HideFirstLogonAnimation"}) {
    EXPECT_EQ(MachineDword(kEmbeddedLogonKey, value), 1u) << value;
  }
  EXPECT_EQ(MachineDword(kUnattendSettingsKey, L"HideBootLogo"), 1u);
  ASSERT_TRUE(PathExists(files_.shortcut.path()));
  EXPECT_TRUE(sysops::IsTerminalInStartup());
  EXPECT_EQ(ReadBytes(files_.settings.path()), "[MAIN]\r\nID=VT0002\r\nPASS=a&b #1=2\r\nGROUP=PG-7\r\n");
  const std::string one("1\0", 2);
  EXPECT_EQ(ReadBytes(files_.reboot_signal.path()), one);
  EXPECT_EQ(ReadBytes(files_.passive_signal.path()), one);
  EXPECT_TRUE(PathExists(files_.package.path()));
  EXPECT_FALSE(PathExists(files_.package.path() + L".download"));

  // Second run: the updater is there and is started; the window surveys
  // again and shows the completion only with the new texts in place. The
  // status answer carries an error and the completion marker: it passes.
  const std::string shortcutBytes = ReadBytes(files_.shortcut.path());
  WindowInputs second;
  second.box_id = L"both";
  second.password = L"p@ss word";
  OpenWindow(second);
  StartSetup();
  HWND box = run_->WaitForMessageBox(kRunWaitMs);
  ASSERT_NE(box, nullptr) << "no completion message";
  EXPECT_EQ(Text(Item(hwnd_, IDC_STATIC_AUTO_LOGON)), L"second");
  EXPECT_EQ(bodies_->survey_runs.load(), 2);
  const MessageBoxView view = ReadMessageBox(box);
  EXPECT_EQ(view.text, kSetupCompleted);
  EXPECT_EQ(view.icon, MessageBoxView::kInformation);
  Answer(box, IDOK);
  ASSERT_TRUE(run_->WaitForEnd());
  EXPECT_TRUE(depotron_.WaitForStartRecord(15000)) << "the updater was not started";
  EXPECT_EQ(SentPaths(), (std::vector<std::string>{"/depotron/version/lf-group.ini",
                                                   "/kakonotify_send/setup_check.cgi"}))
      << "nothing downloaded when the updater is installed";
  EXPECT_EQ(WinlogonValue(L"DefaultPassword"), L"p@ss word");
  EXPECT_EQ(ReadBytes(files_.shortcut.path()), shortcutBytes) << "the shortcut is made once";

  // While the updater holds its mutex, the start button refuses at once.
  CloseWindow();
  fw::ScopedHandle updater(depotron_.StartUpdater(30000));
  ASSERT_TRUE(test_support::FakeDepotron::MutexExists());
  OpenWindow(second);
  mark_ = services_.RequestCount();
  Press(Item(hwnd_, IDC_BUTTON_START));
  const MessageBoxView refusal = FinalBox();
  EXPECT_EQ(refusal.text, kDepotronRunning);
  EXPECT_EQ(refusal.icon, MessageBoxView::kInformation);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(run_->MessageBoxesShown(), 1) << "no confirmation asked";
  EXPECT_EQ(bodies_->setup_runs.load(), 0);
  EXPECT_TRUE(Sent().empty());
  depotron_.StopUpdaters();
}

TEST_F(SetupWindow, OnAnOrdinaryEditionWithAPendingUpload) {
  // The same prefix as an ordinary edition: no log-on screen features.
  simulated_pc::ScopedSimulatedPc ordinary(simulated_pc::Edition::kOrdinary,
                                           FakeToolsFolder());
  ASSERT_TRUE(ordinary.ok());
  const auto featuresBefore = PcState().features;
  ASSERT_TRUE(depotron_.Install());
  ASSERT_TRUE(sysops::CreateFolderPath(sysops::GetParentFolder(files_.marker.path())));
  ASSERT_TRUE(test_support::WriteBytes(files_.marker.path(), ""));
  ASSERT_TRUE(test_support::WriteBytes(files_.settings.path(), "[MAIN]\r\nID=kept\r\n"));

  // A group that would leave its folder unless encoded, on 6.0.0.
  WindowInputs inputs;
  inputs.group = L"../installer/x";
  OpenWindow(inputs, true, false);
  EXPECT_FALSE(Enabled(hwnd_, IDC_EDIT_SENDBOX_ID));
  StartSetup();
  const MessageBoxView box = FinalBox();
  EXPECT_EQ(box.text, kSetupCompleted);
  ASSERT_TRUE(run_->WaitForEnd());

  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u) << "no status check while an upload is pending";
  EXPECT_EQ(sent[0].path, "/depotron/version/../installer/x.ini");
  EXPECT_NE(sent[0].url.find("..%2Finstaller%2Fx.ini"), std::string::npos) << sent[0].url;
  EXPECT_EQ(ReadBytes(files_.settings.path()), "[MAIN]\r\nID=kept\r\n");
  EXPECT_EQ(PcState().features, featuresBefore);
  EXPECT_FALSE(MachineValueExists(kEmbeddedLogonKey, L"BrandingNeutral"));
  EXPECT_FALSE(MachineValueExists(kUnattendSettingsKey, L"HideBootLogo"));
  EXPECT_FALSE(PathExists(files_.reboot_signal.path())) << "no signal files for 6.0.0";
  EXPECT_FALSE(PathExists(files_.passive_signal.path()));
  EXPECT_EQ(PcState().active_plan, L"SCHEME_MIN");
  EXPECT_TRUE(depotron_.WaitForStartRecord(15000)) << "the updater was not started";
}

TEST_F(SetupWindow, AFailedDownloadOpensNothingAndLeavesNoPackage) {
  OpenWindow(WindowInputs());
  for (const wchar_t* group : {L"no-installer", L"cut-installer"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(group)));
    ClearAndType(Item(hwnd_, IDC_EDIT_DELIVERY_GROUP), group);
    StartSetup();
    const MessageBoxView box = FinalBox();
    EXPECT_EQ(box.text, kDownloadFailed);
    EXPECT_EQ(box.icon, MessageBoxView::kExclamation);
    ASSERT_TRUE(WaitForIdle());
    ASSERT_EQ(Sent().size(), 3u);
    EXPECT_FALSE(PathExists(files_.package.path()));
    EXPECT_FALSE(PathExists(files_.package.path() + L".download"));
    EXPECT_TRUE(depotron_.WaitForInstallers(5000));
    EXPECT_FALSE(depotron_.Installed());
  }
}

TEST_F(SetupWindow, AnUpdaterThatCannotStartIsReportedNotCompleted) {
  ASSERT_TRUE(sysops::CreateFolderPath(depotron_.folder()));
  ASSERT_TRUE(test_support::WriteBytes(depotron_.updater(), "not a program"));
  OpenWindow(WindowInputs());
  StartSetup();
  const MessageBoxView box = FinalBox();
  EXPECT_EQ(box.text, kNotStarted);
  EXPECT_EQ(box.icon, MessageBoxView::kExclamation);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(bodies_->survey_runs.load(), 1) << "no survey after a failed hand-over";
  EXPECT_EQ(SentPaths().size(), 2u) << "nothing downloaded";
}

}  // namespace
