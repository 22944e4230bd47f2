/*
 * Builds the German and the English menu bar as trees of submenus, entries and separators. Both
 * bars carry the same item numbers in the same places, so the program handles an item by its
 * number whichever language is attached. Numbers are grouped: 101..104 for the file menu,
 * 191..193, 201..215 and 231..232 for the device functions, 221 and 301..361 under tuning,
 * 401..402 for the tests and 501..504 for help. These groups decide enabling: CreateMainWindow
 * disables 200..500, and RefreshMenuState enables 190..500 only while the session is On and
 * 401/402 only while it is Off.
 */
#include "ui/menus.h"

namespace velmora {
namespace {

using M = MenuNode;

}  // namespace

// Item texts are exact, blanks included.
MenuBar GermanMenu() {
  // Display order follows position, not number: the system queries run 221, 341, 344, 342, 343,
  // and the separator sets item 104 apart from 101..103.
  return {
      M::Sub("Datei", {M::Entry(101, "Einstellungen laden"), M::Entry(102, "Einstellungen speichern"),
                       M::Entry(103, "Einstellungen speichern unter"), M::Separator(), M::Entry(104, "Beenden")}),
      M::Sub("Hifideliofunktionen",
             {M::Sub("Hifidelio",
                     {M::Entry(201, "Hifideliosoftware stoppen"), M::Entry(202, "Hifideliosoftware starten"),
                      M::Entry(203, "Hifideliosoftware neu starten"), M::Entry(204, "Hifidelio neu booten"),
                      M::Entry(205, "Hifidelio herunterfahren"), M::Entry(206, "Hifidelio Standby"),
                      M::Sub("Ordner öffnen",
                             {M::Entry(191, "Import"), M::Entry(192, "Record"), M::Entry(193, "Musik")})}),
              M::Sub("Logfile", {M::Entry(211, "Starten"), M::Entry(212, "Stoppen"), M::Entry(213, "Loeschen"),
                                 M::Entry(214, "In Import kopieren"), M::Entry(215, "Live")}),
              M::Sub("Netzwerkeinstellungen",
                     {M::Entry(231, "Hifidelio > Computer"), M::Entry(232, "Computer > Hifidelio")})}),
      M::Sub("Tuningfunktionen",
             {M::Sub("Shoutcastpatch", {M::Entry(301, "Shoutduckpatch"), M::Entry(302, "Pizarropatch"),
                                        M::Entry(303, "DEV_ID ändern"), M::Entry(304, "webradiogenres.xml ändern")}),
              M::Sub("Job.db", {M::Entry(311, "Lesen"), M::Entry(312, "Loeschen")}),
              M::Sub("Musik", {M::Entry(331, "Alte Festplatte > Hifidelio")}),
              M::Sub("Systemabfragen",
                     {M::Entry(221, "Interrupts lesen"), M::Entry(341, "CoreDumps suchen"),
                      M::Entry(344, "Alle CoreDumps löschen"), M::Entry(342, "Festplatteninformationen"),
                      M::Entry(343, "Netzwerkinformationen")}),
              M::Entry(351, "Sortierpatch für 2.4.5"), M::Entry(361, "Updatepatch für 2.4.x")}),
      M::Sub("Testfunktionen", {M::Entry(401, "Netzwerktest"), M::Entry(402, "Datenübertragung")}),
      M::Sub("Hilfe", {M::Entry(501, "English"), M::Entry(502, " Hifidelio suchen"), M::Entry(503, "  Handbuch"),
                       M::Entry(504, "   Info")}),
  };
}

// Mirrors GermanMenu entry for entry, so a number added to one bar keeps both bars offering the
// same items only when it is placed the same way in the other.
MenuBar EnglishMenu() {
  // Items 501..504 stay enabled in every session state, because they lie above the 500 at which
  // both enabling loops stop.
  return {
      M::Sub("File", {M::Entry(101, "Load settings"), M::Entry(102, "Save settings"),
                      M::Entry(103, "Save settings as"), M::Separator(), M::Entry(104, "Exit")}),
      M::Sub("Hifideliofunctions",
             {M::Sub("Hifidelio",
                     {M::Entry(201, "Stop the Hifidelio software"), M::Entry(202, "Start the Hifidelio software"),
                      M::Entry(203, "Restart the Hifidelio software"), M::Entry(204, "Reboot the Hifidelio"),
                      M::Entry(205, "Shutdown the Hifidelio"), M::Entry(206, "Hifidelio standby"),
                      M::Sub("Ordner öffnen",
                             {M::Entry(191, "Import"), M::Entry(192, "Record"), M::Entry(193, "MusiK")})}),
              M::Sub("Logfile", {M::Entry(211, "Start"), M::Entry(212, "Stop"), M::Entry(213, "Delete"),
                                 M::Entry(214, "Copy to importfolder"), M::Entry(215, "Live")}),
              M::Sub("Networksettings",
                     {M::Entry(231, "Hifidelio > Computer"), M::Entry(232, "Computer > Hifidelio")})}),
      M::Sub("Tuningfunctions",
             {M::Sub("Shoutcastpatch", {M::Entry(301, "Shoutduckpatch"), M::Entry(302, "Pizarropatch"),
                                        M::Entry(303, "Change DEV_ID"), M::Entry(304, "Edit webradiogenres.xml")}),
              M::Sub("Job.db", {M::Entry(311, "Read"), M::Entry(312, "Delete")}),
              M::Sub("Music", {M::Entry(331, "Old drive > Hifidelio")}),
              M::Sub("System queries",
                     {M::Entry(221, "Read interrupts "), M::Entry(341, "Search for CoreDumps"),
                      M::Entry(344, "Delete all CoreDumps"), M::Entry(342, "Harddrive informations"),
                      M::Entry(343, "Network informations")}),
              M::Entry(351, "Sort patch for 2.4.5"), M::Entry(361, "Updatepatch for 2.4.x")}),
      M::Sub("Testfunctions", {M::Entry(401, "Networkktest"), M::Entry(402, "Data transmission")}),
      M::Sub("Help", {M::Entry(501, "Deutsch"), M::Entry(502, " Search Hifidelio"), M::Entry(503, "  Manual"),
                      M::Entry(504, "   Info")}),
  };
}

}  // namespace velmora
