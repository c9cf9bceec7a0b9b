// Feeds arbitrary bytes to the configuration reader as the text of kor.cfg.
// Checks that no list grows beyond its capacity, no text beyond its field's,
// no unnamed log bit is set, that the result can be written out again, and
// that the check of the same bytes tells its findings in line order.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/config_check.h"
#include "config/config_reader.h"
#include "config/config_writer.h"
#include "config/settings.h"

namespace {

template <typename S>
void CheckText(const S& s)
{
    if (s.Length() > S::Capacity || s.View().size() != s.Length()) __builtin_trap();
}

void CheckSettings(const SettingsRecord& s)
{
    for (const auto* t : {&s.tempdir, &s.bueddir, &s.logfile, &s.userfile, &s.recycle_bin, &s.nuke_msg_file,
                          &s.colorfile, &s.commentfile})
        CheckText(*t);
    CheckText(s.redirect_ext);
    if ((s.loglevel.Bits & ~NamedLogBits) != 0) __builtin_trap();
    if (s.DirFiles.Count() > DirFileList::Capacity || s.FileTypes.Count() > FileTypeList::Capacity ||
        s.NukeMethods.Count() > NukeMethodList::Capacity)
        __builtin_trap();
    for (const DirFile& d : s.DirFiles) CheckText(d.path);
    for (const FileType& t : s.FileTypes) {
        CheckText(t.name);
        CheckText(t.extension);
        CheckText(t.recognition_offset);
        CheckText(t.recognition_bytes);
        for (const auto* c : {&t.edit_os2, &t.edit_dos, &t.view_os2, &t.view_dos, &t.expand_os2, &t.expand_dos,
                              &t.archive_os2, &t.archive_dos, &t.comment_os2, &t.comment_dos})
            CheckText(*c);
        CheckText(t.desc_offset);
        CheckText(t.predesc);
    }
    for (const NukeMethod& m : s.NukeMethods) {
        for (const auto* c : {&m.name, &m.notify_user_file, &m.notify_sysop_file, &m.moveto,
                              &m.add_to_description, &m.lookfor, &m.external})
            CheckText(*c);
        if (!m.moveto.Empty() && m.erase) {
            // moveto clears erase and erase is refused beside moveto, so the
            // reader never gives both.
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ResetSettings();
    ApplyConfigText(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckSettings(Settings);
    // What was read can be composed again, and reading that gives no more
    // entries than there were.
    const std::uint8_t dirs = Settings.DirFiles.Count();
    const std::string text = ComposeConfig(Settings);
    ResetSettings();
    ApplyConfigText(text);
    CheckSettings(Settings);
    if (Settings.DirFiles.Count() > dirs) __builtin_trap();

    // The check of the same bytes tells its findings in line order, each on
    // a line, and leaves the settings as one reading does.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ResetSettings();
    std::size_t last = 1;
    CheckReading([bytes](const ReadListener* listener) { ApplyConfigText(bytes, listener); },
                 [&last](const Finding& f) {
                     if (f.line < last || f.message.empty()) __builtin_trap();
                     last = f.line;
                 });
    CheckSettings(Settings);
    if (ComposeConfig(Settings) != text) __builtin_trap();
    return 0;
}
