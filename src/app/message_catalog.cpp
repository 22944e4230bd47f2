/*
 * Holds the bilingual error and status texts in two constant tables and looks them up by numeric
 * code. Error rows carry a title and a text per language for a message box, while status rows
 * carry one log line per language. Lookup is a linear search through the small table. A code the
 * table lacks yields nullptr rather than a fallback text. IsGerman is where the language setting
 * becomes the choice between the German and English columns.
 */
#include "app/message_catalog.h"

#include <algorithm>
#include <array>

namespace velmora {
namespace {

// Texts are byte-exact, spelling included: users and technicians search the
// log for them.
constexpr std::array kErrors = {
    ErrorMessage{0, "Test", "Test", "Test", "Test"},
    ErrorMessage{1, "Fehler", "Es wurde keine verfügbare Funktion gewählt!", "Error", "There is no available function decided!"},
    ErrorMessage{2, "Fehler", "Die Inidatei konnte nicht erzeugt werden!", "Error", "The inifile could not be created!"},
    ErrorMessage{3, "Fehler", "Die Inidatei konnte nicht geöffnet werden!", "Error", "The inifile could not be opened!"},
    ErrorMessage{4, "Fehler", "Die Verbindung konnte nicht hergestellt werden!", "Error", "The connection could not be established!"},
    ErrorMessage{5, "Fehler", "Konnte den angeforderten Speicher nicht reservieren!", "Error", "Could not reserve the needed memory!"},
    ErrorMessage{6, "Fehler", "Konnte die Datei nicht lesen, oder sie ist leer!", "Error", "Could not read the file or it is empty!"},
    ErrorMessage{7, "Fehler", "Konnte die Datei nicht erstellen", "Error", "Could not Creat the file"},
    ErrorMessage{8, "Fehler", "Es wurde keine Datei ausgewählt", "Error", "No file was selected"},
    ErrorMessage{9, "Info", "Sie müssen nun den Hifidelio neu starteten", "Info", "Now you have to restart the Hifidelio"},
};

// The status codes are not contiguous: 52 to 58, 84 to 90 and everything above 91 are absent, so
// FindStatus returns nullptr for them and OutputLog::ShowStatus shows nothing. Several rows have
// an empty German column and hold both languages in the English one. For a German user such a row
// becomes an empty log line, because OutputLog::Append still adds the line break when earlier
// lines exist. Codes must stay unique, since Find returns the first row that matches.
constexpr std::array kStatus = {
    StatusMessage{0, "Deutscher Text", "Englischer Text"},
    StatusMessage{1, "", "Die Inidatei wird nun erstellt - The Inifile will be created now"},
    StatusMessage{2, "", "Die Inidatei konnte nicht erzeugt werden - The Inifile will could Not be created"},
    StatusMessage{3, "", "Die Inidatei wurde erzeugt - The Inifile is created now"},
    StatusMessage{4, "", "Die Inidatei wird geprüft - The Inifile will be tested"},
    StatusMessage{5, "", "Die Inidatei ist verfügbar - The Inifile is available"},
    StatusMessage{6, "", "Die Inidatei ist nicht verfügbar - The Inifile is Not available"},
    StatusMessage{7, "Die Inidatei wird gespeichert.", "The Inifile will be saved."},
    StatusMessage{8, "Die Inidatei ist nun gespeichert.", "The Inifile is saved now."},
    StatusMessage{9, "", "Die Inidatei wird gelesen - The Inifile will be Read"},
    StatusMessage{10, "Die Inidatei ist nun gelesen.", "The Inifile is readed now."},
    StatusMessage{11, "Die Inidatei konnte nicht geöffnet werden.", "The Inifile could not be opened."},
    StatusMessage{12, "Die Sprache wurde auf Deutsch geändert.", "The language was changed to english."},
    StatusMessage{13, "Die Telnetverbindung wird nun aufgebaut.", "The telnet connection will now established."},
    StatusMessage{14, "Der Ping war positiv.", "The ping was positiv."},
    StatusMessage{15, "Der Ping war negativ.", "The ping was negativ."},
    StatusMessage{16, "Der Telnetport wird nun geöffnet.", "The telnetport will be opened now."},
    StatusMessage{17, "Der Telnetport ist nun geöffnet.", "The telnetport is opened now."},
    StatusMessage{18, "Der Telnetport konnte nicht geöffnet werden.", "The telnetport could not opened."},
    StatusMessage{19, "Telnet < Version 2.4.x", "Telnet < Version 2.4.x"},
    StatusMessage{20, "Login startet.", "Login is starting."},
    StatusMessage{21, "Passwort gesendet.", "Password is sendet."},
    StatusMessage{22, "Login erfolgreich.", "Login successful."},
    StatusMessage{23, "Die Telnetverbindung wurde getrennt.", "The telnet connection is cancled."},
    StatusMessage{24, "Die Hifideliosoftware wurde gestoppt.", "The hifideliosoftware is stopped now."},
    StatusMessage{25, "Die Hifideliosoftware wurde gestartet.", "The hifideliosoftware is started now."},
    StatusMessage{26, "Die Hifideliosoftware wurde neu gestartet.", "The hifideliosoftware is restarted now."},
    StatusMessage{27, "Bitte warten, der Vorgang kann einige Sekunden dauern.", "Please wait, the process can take several seconds."},
    StatusMessage{28, "Der Hifidelio bootet nun neu.", "The Hifidelio will reboot now."},
    StatusMessage{29, "Danach müssen sie sich neu verbinden.", "After that you have to reconnect."},
    StatusMessage{30, "Der Hifidelio fährt nun herunter.", "The Hifidelio will shut down now."},
    StatusMessage{31, "Der Hifidelio geht nun in Standby.", "The Hifidelio goes to standby now."},
    StatusMessage{32, "Die Telnetverbindung konnte nicht erstellt werden.", "The telnet connection could not be established."},
    StatusMessage{33, "Bitte überprüfen sie die Einstellungen und verbinden sie erneut.", "Please check the settings and try it again."},
    StatusMessage{34, "Der Netzwerktest läuft nun.", "The networktest is running now."},
    StatusMessage{35, "Der Netzwerktest wurde beendet.", "The networktest is cancled now."},
    StatusMessage{36, "Das Logfile wird nun gestartet.", "The logfile will be startet now."},
    StatusMessage{37, "Das Logfile ist nun gestartet.", "The logfile is started now."},
    StatusMessage{38, "Ein laufendes Logfile wird nun gestopped.", "A running logfile will be stopped now."},
    StatusMessage{39, "Ein bestehendes Logfile wird nun gelöscht.", "An existing logfile will be deleted now."},
    StatusMessage{40, "Das bestehendes Logfile wurde nun in den Importordner kopiert.", "The existing logfile would copied to the import folder."},
    StatusMessage{41, "Dier Livemodus wurde nun beendet.", "The livemode was now cancled."},
    StatusMessage{42, "Das Logfile wurde nun gelöscht.", "The logfile was deleted now."},
    StatusMessage{43, "Ihr Netzwerk wird nun gescannt.", "Your network will be scanned now."},
    StatusMessage{44, "Die Interrupts werden nun gelesen.", "The interrupts will be read."},
    StatusMessage{45, "Die Interrupts wurden gelesen.", "The interrupts have been read."},
    StatusMessage{46, "Die Datei Job.db wird in den Importordner kopiert.", "The file Job.db will be copied into the importfolder."},
    StatusMessage{47, "Die Analys ist beendet.", "The analyzing has finished."},
    StatusMessage{48, "Die Datei Job.db wird gelöscht.", "The file Job.db will be deleted."},
    StatusMessage{49, "Die Datei ist kopiert und wird nun analysiert.", "The file is copied and will be analyzed now."},
    StatusMessage{50, "Die Hifideliosoftware muß gestoppt werden.", "The hifideliosoftware have to be stopped now."},
    StatusMessage{51, "Die Datei Job.db wurde gelöscht.", "The file Job.db have been deleted."},
    StatusMessage{59, "Die Netzwerkeinstellungen werden gespeichert.", "The networksettings will be saved."},
    StatusMessage{60, "Die Netzwerkeinstellungen wurden gespeichert.", "The networksettings have been saved."},
    StatusMessage{61, "Die Netzwerkeinstellungen werden übertragen.", "The networksettings will be send."},
    StatusMessage{62, "Die Netzwerkeinstellungen wurden übertragen.", "The networksettings have been sendet."},
    StatusMessage{63, "Die Musik soll von der alten Festplatte gerettet werden.", "The music should be saved from the old harddisk."},
    StatusMessage{64, "Die Datei konnte nicht erstellt werden.", "The file could not created."},
    StatusMessage{65, "Die Hilfsdateien sind nun erstellt.", "The helpprogramms are created now."},
    StatusMessage{66, "Die Prozedur wird nun gestartet.", "The procedure will be startetd now."},
    StatusMessage{67, "Die Prozedur wird nun abgebrochen.", "The procedure will be canceled now."},
    StatusMessage{68, "Die Prozedur wurde erfolgreich abgeschlossen.", "The procedure was completed successfully."},
    StatusMessage{69, "Ich untersuche ob pizarro schon gepatched wurde.", "I examine whether pizarro was already patched."},
    StatusMessage{70, "Pizarro ist schon gepatched.", "Pizarro is already patched."},
    StatusMessage{71, "Pizarro ist noch nicht gepatched.", "Pizarro is not patched."},
    StatusMessage{72, "Pizarro ist nun gepatched.", "Pizarro is patched now."},
    StatusMessage{73, "core.sh wird auf den Hifidelio kopiert.", "The core.sh file will copied to the Hifidelio."},
    StatusMessage{74, "Die Datei core.sh wird ausgeführt.", "The file core.sh will be executed."},
    StatusMessage{75, "Die Datei core.sh ist beendet.", "The file core.sh has finished."},
    StatusMessage{76, "Die Datei core.sh wird gelöscht", "The file core.sh will be deleted."},
    StatusMessage{77, "Die Datei core.sh ist gelöscht.", "The file core.sh is deleted."},
    StatusMessage{78, "Die neue Sortierung der Kleinbuchstaben wird entfernt", "The new sortroutine for lower case will be deleted."},
    StatusMessage{79, "Die Sortierung wurde entfernt.", "The sortroutine is deleted now."},
    StatusMessage{80, "Festplatteninformationen abrufen.", "Call harddrive informatioms"},
    StatusMessage{81, "Festplatteninformationen wurden abgerufen.", "Harddrive informations are called."},
    StatusMessage{82, "Netzwerkinformationen abrufen.", "Retrieve network informations."},
    StatusMessage{83, "Netzwerkinformationen wurden abgerufen.", "Network informations are retrieved now."},
    StatusMessage{91, "Der Updatepatch wurde durchgeführt.", "The update patch was performed."},
};

// Serves both tables because both row types have an int member named code. The return type is a
// pointer to the table's element type, so FindError and FindStatus each get their own row type
// without casts.
template <typename Table>
auto Find(const Table& table, int code) -> decltype(&table[0]) {
  // The scan runs from the front, so code 91 is found only after every earlier status row has been
  // compared.
  auto it = std::find_if(table.begin(), table.end(), [&](const auto& row) { return row.code == code; });
  // Turning the end iterator into nullptr gives callers a single check, which
  // OutputLog::ShowStatus and ShowError make before showing anything.
  return it == table.end() ? nullptr : &*it;
}

}  // namespace

// The comparison is exact and case-sensitive, so "deutsch" selects English. Values read by
// ReadIniGroup arrive with the surrounding blanks already trimmed, so "Sprache = Deutsch " still
// matches.
bool IsGerman(std::string_view language) { return language == "Deutsch"; }

// Error codes 0 to 9 exist; any other code, for example 10, yields nullptr, and
// OutputLog::ShowError then opens no message box.
const ErrorMessage* FindError(int code) { return Find(kErrors, code); }
const StatusMessage* FindStatus(int code) { return Find(kStatus, code); }

}  // namespace velmora
