#include "SymbolCatalog.h"

#include <QtCore/QHash>

namespace quorvel {

namespace {

const QHash<QString, char16_t> &glyphs()
{
    // Material Icons code points.
    static const QHash<QString, char16_t> table{
        // The main window: sidebar destinations, project menu, footer, toolbar.
        {QStringLiteral("square.grid.2x2"), 0xE9B0},       // grid_view
        {QStringLiteral("note.text"), 0xE873},             // description
        {QStringLiteral("square.grid.3x3"), 0xE5C3},       // apps
        {QStringLiteral("checklist"), 0xE6B1},             // checklist
        {QStringLiteral("arrow.down.to.line.compact"), 0xE258}, // vertical_align_bottom
        {QStringLiteral("line.3.horizontal"), 0xE25D},     // drag_handle
        {QStringLiteral("sparkles"), 0xE65F},              // auto_awesome
        {QStringLiteral("dodor.head.profile"), 0xEA4A},    // psychology
        {QStringLiteral("text.cursor"), 0xE262},           // text_fields
        {QStringLiteral("plus"), 0xE145},                  // add
        {QStringLiteral("pencil"), 0xE3C9},                // edit
        {QStringLiteral("trash"), 0xE872},                 // delete
        {QStringLiteral("gearshape"), 0xE8B8},             // settings
        {QStringLiteral("arrow.down.circle.fill"), 0xF181}, // arrow_circle_down
        {QStringLiteral("magnifyingglass"), 0xE8B6},       // search
        {QStringLiteral("sparkle.magnifyingglass"), 0xF02F}, // manage_search
        {QStringLiteral("speaker.wave.2.fill"), 0xE050},   // volume_up
        {QStringLiteral("play.circle.fill"), 0xE038},      // play_circle_filled
        {QStringLiteral("pause.circle.fill"), 0xE035},     // pause_circle_filled
        {QStringLiteral("video.fill"), 0xE04B},            // videocam
        {QStringLiteral("mic.fill"), 0xE029},              // mic
        {QStringLiteral("stop.circle.fill"), 0xEF71},      // stop_circle
        {QStringLiteral("bell"), 0xE7F4},                  // notifications
        {QStringLiteral("phone.fill"), 0xE0CD},            // phone
        {QStringLiteral("checkmark"), 0xE5CA},          // check
        {QStringLiteral("chevron.down"), 0xE5CF},       // expand_more
        {QStringLiteral("chevron.up"), 0xE5CE},         // expand_less
        {QStringLiteral("folder.badge.plus"), 0xE2CC},  // create_new_folder
        {QStringLiteral("folder"), 0xE2C7},             // folder
        {QStringLiteral("line.3.horizontal.decrease.circle"), 0xE152}, // filter_list
        {QStringLiteral("pause.fill"), 0xE034},         // pause
        {QStringLiteral("play.fill"), 0xE037},          // play_arrow
        {QStringLiteral("square.and.arrow.up"), 0xE6B8}, // ios_share
        {QStringLiteral("ellipsis"), 0xE5D3},           // more_horiz
        {QStringLiteral("xmark"), 0xE5CD},              // close
        {QStringLiteral("waveform.badge.exclamationmark"), 0xE1B8}, // graphic_eq
        {QStringLiteral("waveform"), 0xE1B8},           // graphic_eq
        {QStringLiteral("speaker.slash"), 0xE04F},      // volume_off
        {QStringLiteral("person.crop.circle.badge.checkmark"), 0xE174}, // how_to_reg
        {QStringLiteral("questionmark.circle"), 0xE887}, // help
        {QStringLiteral("envelope.badge"), 0xF18A},      // mark_email_unread
        {QStringLiteral("apple.logo"), 0xEA77},          // login (the icon font has no maker logos)
        {QStringLiteral("globe"), 0xE80B},               // public
        // The menu-bar window and the tray icon.
        {QStringLiteral("camera.fill"), 0xE412},                // photo_camera
        {QStringLiteral("person.2.fill"), 0xE7FB},              // people
        {QStringLiteral("phone.down.fill"), 0xE0B1},            // call_end
        {QStringLiteral("bubble.left.and.bubble.right.fill"), 0xE0BF}, // forum
        {QStringLiteral("stop.fill"), 0xE047},                  // stop
        {QStringLiteral("record.circle"), 0xE837},              // radio_button_checked
        {QStringLiteral("stop.circle"), 0xE047},                // stop (the badge draws the circle)
        {QStringLiteral("macwindow"), 0xE069},                  // web_asset
        // The call panel.
        {QStringLiteral("terminal.fill"), 0xEB8E},              // terminal
        {QStringLiteral("mic.slash.fill"), 0xE02B},             // mic_off
        {QStringLiteral("gearshape.fill"), 0xE8B8},             // settings
        {QStringLiteral("power"), 0xE8AC},                      // power_settings_new
        {QStringLiteral("person.crop.circle.badge.exclamationmark"), 0xE853}, // account_circle
        {QStringLiteral("calendar"), 0xE878},                   // event
        {QStringLiteral("calendar.badge.plus"), 0xE24F},        // insert_invitation
        {QStringLiteral("checkmark.circle"), 0xE92D},           // check_circle_outline
        {QStringLiteral("checkmark.circle.fill"), 0xE86C},      // check_circle
        {QStringLiteral("arrow.up.right.square"), 0xE89E},      // open_in_new
        {QStringLiteral("video.badge.waveform"), 0xE070},       // video_call
        {QStringLiteral("timer"), 0xE425},                      // timer
        // The dictation page: banner, rows, empty states and the dictionary editor.
        {QStringLiteral("hand.raised.fill"), 0xE925},              // pan_tool
        {QStringLiteral("exclamationmark.triangle.fill"), 0xE002}, // warning
        {QStringLiteral("waveform.and.mic"), 0xE31D},              // keyboard_voice
        {QStringLiteral("doc.on.doc"), 0xE14D},                    // content_copy
        {QStringLiteral("doc.on.clipboard.fill"), 0xE14F},         // content_paste
        {QStringLiteral("arrow.right"), 0xE5C8},                   // arrow_forward
        {QStringLiteral("character.book.closed"), 0xEA19},         // menu_book
        // The capture card: mode chips, round buttons, attach menu and chips.
        {QStringLiteral("square.and.pencil"), 0xE745},  // edit_note
        {QStringLiteral("arrow.up"), 0xE5D8},           // arrow_upward
        // The island's first-run card and step.
        {QStringLiteral("cursorarrow.motionlines"), 0xE323}, // mouse
        {QStringLiteral("circle.inset.filled"), 0xE837},     // radio_button_checked
        {QStringLiteral("photo"), 0xE3F4},              // image
        {QStringLiteral("photo.stack"), 0xE413},        // photo_library
        {QStringLiteral("square.on.square"), 0xE3E0},   // filter_none
        {QStringLiteral("doc"), 0xE24D},                // insert_drive_file
        {QStringLiteral("doc.text"), 0xEF42},           // article
        {QStringLiteral("xmark.circle.fill"), 0xE5C9},  // cancel
        {QStringLiteral("xmark.circle"), 0xE888},       // highlight_off
        {QStringLiteral("link"), 0xE157},               // link
        {QStringLiteral("arrow.up.circle"), 0xF182},    // arrow_circle_up
        // The note body editor and the note's to-dos.
        {QStringLiteral("bold"), 0xE238},                          // format_bold
        {QStringLiteral("person.crop.circle"), 0xE853},            // account_circle
        {QStringLiteral("doc.text.fill"), 0xE873},                 // description
        {QStringLiteral("doc.badge.ellipsis"), 0xE24D},            // insert_drive_file
        {QStringLiteral("arrow.down.circle"), 0xF181},             // arrow_circle_down
        {QStringLiteral("arrow.up.right"), 0xE89E},                // open_in_new
        {QStringLiteral("chevron.left"), 0xE5CB},                  // chevron_left
        {QStringLiteral("chevron.right"), 0xE5CC},                 // chevron_right
        {QStringLiteral("play.rectangle.fill"), 0xE1C4},           // ondemand_video
        {QStringLiteral("play.rectangle"), 0xE04A},                // slideshow
        {QStringLiteral("music.note"), 0xE405},                    // music_note
        {QStringLiteral("at"), 0xE0E6},                            // alternate_email
        {QStringLiteral("safari"), 0xE894},                        // language
        {QStringLiteral("circle"), 0xE836},                        // radio_button_unchecked
        {QStringLiteral("plus.circle"), 0xE148},                   // add_circle_outline
        {QStringLiteral("arrow.up.circle.fill"), 0xF182},          // arrow_circle_up
        // The note page's plus menu.
        {QStringLiteral("briefcase.fill"), 0xE8F9}, // work
        {QStringLiteral("envelope.fill"), 0xE0BE},  // email
        {QStringLiteral("headphones"), 0xE310},     // headset
        {QStringLiteral("paperplane"), 0xE163},     // send
        // The note more-menu, link picker and sharing sheets.
        {QStringLiteral("arrow.clockwise"), 0xE5D5},               // refresh
        {QStringLiteral("minus.circle"), 0xE15D},                  // remove_circle_outline
        {QStringLiteral("lock.fill"), 0xE897},                     // lock
        {QStringLiteral("exclamationmark.triangle"), 0xE002},      // warning
        {QStringLiteral("keyboard"), 0xE312},                      // keyboard
        {QStringLiteral("key.fill"), 0xE0DA},                      // vpn_key (the new-token sheet)
        {QStringLiteral("bubble.left.and.text.bubble.right"), 0xE0BF}, // forum
        // The meeting alert card and the Send Notetaker sheet.
        {QStringLiteral("arrow.up.right.square.fill"), 0xE89E}, // open_in_new
        {QStringLiteral("clock"), 0xE8B5},                      // schedule
        {QStringLiteral("text.badge.checkmark"), 0xE065},       // playlist_add_check
        // The link-save card.
        {QStringLiteral("bubble.left.and.bubble.right"), 0xE0BF}, // forum
        // The dashboard's empty Recent card.
        {QStringLiteral("bubble.left"), 0xE0CB}, // chat_bubble_outline
        // The meeting companion: collapse and expand, the audio warning, the drop label.
        {QStringLiteral("arrow.down.right.and.arrow.up.left"), 0xE5D1}, // fullscreen_exit
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), 0xE5D0}, // fullscreen
        // The assistant's side of a note page: strip lines, meeting proposals, the hand-off send row.
        {QStringLiteral("bell.slash"), 0xE7F6},             // notifications_off
        {QStringLiteral("arrow.uturn.backward"), 0xE166},   // undo
        {QStringLiteral("terminal"), 0xE86F},               // code
        {QStringLiteral("paperclip"), 0xE226},                          // attach_file
        // The Actions page: the add field, the mine-only switch and a missed reminder.
        {QStringLiteral("plus.circle.fill"), 0xE147}, // add_circle
        {QStringLiteral("person.fill"), 0xE7FD},      // person
        // The note page's composer and header: error lines, project chip, context chips, failure block.
        {QStringLiteral("exclamationmark.circle"), 0xE000},  // error
        {QStringLiteral("chevron.up.chevron.down"), 0xE5D7}, // unfold_more
        {QStringLiteral("person.2"), 0xE7FB},                // people
        {QStringLiteral("video"), 0xE04B},                   // videocam
        {QStringLiteral("person.badge.plus"), 0xE7FE},       // person_add
        {QStringLiteral("waveform.slash"), 0xE02B},          // mic_off
        // Note rows, source filter chips and the pending recordings of the notes list.
        {QStringLiteral("tray.full"), 0xE156},        // inbox
        {QStringLiteral("person.2.wave.2"), 0xE91F},  // record_voice_over
        {QStringLiteral("mic"), 0xE029},              // mic
        {QStringLiteral("lock"), 0xE897},             // lock
        // The Ask screen: project header, pinned banner, seed prompts, the answer's save action.
        {QStringLiteral("wand.and.stars"), 0xE663},           // auto_fix_high
        {QStringLiteral("sparkles.rectangle.stack"), 0xE02F}, // library_books
        {QStringLiteral("arrow.turn.down.right"), 0xE5DA},    // subdirectory_arrow_right
        {QStringLiteral("book"), 0xEA19},                     // menu_book
        // The read-aloud panel.
        {QStringLiteral("rectangle.dashed"), 0xE3C2},                  // crop_free
        {QStringLiteral("doc.on.clipboard"), 0xE14F},                  // content_paste
        {QStringLiteral("backward.fill"), 0xE020},                     // fast_rewind
        {QStringLiteral("forward.fill"), 0xE01F},                      // fast_forward
        {QStringLiteral("arrow.counterclockwise.circle.fill"), 0xE042}, // replay
        {QStringLiteral("text.alignleft"), 0xE236},                    // format_align_left
        // The settings sidebar's tiles and the team page's result lines.
        {QStringLiteral("person.3.fill"), 0xE7EF},               // group
        {QStringLiteral("circle.lefthalf.filled"), 0xE1AE},      // brightness_medium
        {QStringLiteral("bell.fill"), 0xE7F4},                   // notifications
        {QStringLiteral("questionmark.circle.fill"), 0xE887},    // help
        {QStringLiteral("exclamationmark.circle.fill"), 0xE000}, // error
        // The board map's cards: the source of a note made by the assistant.
        {QStringLiteral("cpu"), 0xE322}, // memory
        // The dodor board page: lenses, actions, sidebar rows, focus lens.
        {QStringLiteral("point.3.connected.trianglepath.dotted"), 0xE268}, // scatter_plot
        {QStringLiteral("list.bullet.indent"), 0xE23E},                    // format_indent_increase
        {QStringLiteral("circle.hexagongrid"), 0xE6DD},                    // bubble_chart
        {QStringLiteral("chart.bar.xaxis"), 0xE26B},                       // bar_chart
        {QStringLiteral("ellipsis.circle"), 0xE5D3},                       // more_horiz
        {QStringLiteral("square.stack.3d.up"), 0xE53B},                    // layers
        {QStringLiteral("tray.and.arrow.down"), 0xE168},                   // move_to_inbox
        {QStringLiteral("tray"), 0xE156},                                  // inbox
        {QStringLiteral("arrow.uturn.left"), 0xE166},                      // undo
        // The dodor map's inspector: centre labels, row icons and the details button.
        {QStringLiteral("circle.grid.2x2"), 0xEA0F},      // workspaces_outline
        {QStringLiteral("circle.grid.2x2.fill"), 0xE1A0}, // workspaces
        {QStringLiteral("folder.fill"), 0xE2C7},          // folder
        {QStringLiteral("sidebar.right"), 0xF114},        // view_sidebar
        // The notification inbox's row types.
        {QStringLiteral("person.crop.circle.badge.plus"), 0xE7FE}, // person_add
        {QStringLiteral("checkmark.seal"), 0xEF76},                // verified
        {QStringLiteral("person.fill.checkmark"), 0xE174},         // how_to_reg
        {QStringLiteral("sun.max.fill"), 0xE430},                  // wb_sunny
        {QStringLiteral("link.circle.fill"), 0xE157},              // link
        {QStringLiteral("alarm"), 0xE855},                         // alarm
        // The dodor map's camera toolbar.
        {QStringLiteral("pause"), 0xE034},                 // pause
        {QStringLiteral("play"), 0xE037},                  // play_arrow
        {QStringLiteral("minus.magnifyingglass"), 0xE900}, // zoom_out
        {QStringLiteral("plus.magnifyingglass"), 0xE8FF},  // zoom_in
        // The dodor map's search bar: the filter menu's symbol while a filter is set.
        {QStringLiteral("line.3.horizontal.decrease.circle.fill"), 0xEF4F}, // filter_alt
        // The dashboard's focus brief.
        {QStringLiteral("sun.max.fill"), 0xE430}, // wb_sunny
        {QStringLiteral("target"), 0xE8E1},       // track_changes
        // The Appearance, Privacy and Help & Feedback settings pages.
        {QStringLiteral("moon.fill"), 0xE51C},                              // dark_mode
        {QStringLiteral("envelope"), 0xE0E1},                               // mail_outline
        {QStringLiteral("map"), 0xE55B},                                    // map
        {QStringLiteral("hand.raised"), 0xE764},                            // back_hand
        {QStringLiteral("info.circle"), 0xE88F},                            // info_outline
        {QStringLiteral("person.crop.circle.badge.questionmark"), 0xE94C}, // contact_support
        // The first-run questions' option icons.
        {QStringLiteral("briefcase"), 0xE8F9},                       // work
        {QStringLiteral("building.2"), 0xE0AF},                      // business
        {QStringLiteral("paintbrush.pointed"), 0xE3AE},              // brush
        {QStringLiteral("graduationcap"), 0xE80C},                   // school
        {QStringLiteral("figure.2.and.child.holdinghands"), 0xF1A2}, // family_restroom
        {QStringLiteral("dodor"), 0xEA4A},                           // psychology
        {QStringLiteral("book.closed"), 0xE865},                     // book
        {QStringLiteral("heart.circle"), 0xE87D},                    // favorite
        {QStringLiteral("bolt"), 0xEA0B},                            // bolt
        {QStringLiteral("camera"), 0xE412},                          // photo_camera
        {QStringLiteral("f.circle"), 0xF234},                        // facebook
        {QStringLiteral("arrow.down.app"), 0xE884},                  // get_app
        {QStringLiteral("chevron.up.circle"), 0xF182},               // arrow_circle_up
    };
    return table;
}

} // namespace

SymbolCatalog::SymbolCatalog(QObject *parent)
    : QObject(parent)
{
}

bool SymbolCatalog::knows(const QString &name)
{
    return glyphs().contains(name);
}

QString SymbolCatalog::glyph(const QString &name)
{
    const auto found = glyphs().constFind(name);
    return found == glyphs().cend() ? QString() : QString(QChar(*found));
}

} // namespace quorvel
