// The page bridge's value services (data holders, web storage of the primary
// course user, application settings, context macros) and lab services (scene
// list, expressions, echo, text files, page events, module question files).

#include "ui/html/HtmlQtBridge.h"

#include "action/ApplicationActions.h"
#include "app/lab/LabHost.h"
#include "app/lab/Scene.h"
#include "jovTools/calc/jovStringLogic.h"
#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/text/jovStringParser.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "online/course/Student.h"
#include "online/course/WebStorage.h"
#include "ui/html/HtmlView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QVariant>

#include <cstdio>

namespace vornik {

using jovTools::jovDataHolder;
using jovTools::jovString;

namespace {

// The data holder group that holds the context macros: the holder's name is the text to look for,
// its value the replacement. Setting, clearing and replacing macros meet only through this group,
// so they must all use the same name.
const char *const kContextMacroGroup = "ContextMacroGroup";

// A key of the arguments as a variant turned into text (a number gives its
// decimal text).
jovString argConverted(const QJsonObject &args, const char *key)
{
    // A missing key gives an invalid variant and so an empty text; serveTextFile takes that as the
    // sign to use the request body instead.
    return jovString(args.toVariantMap().value(QLatin1String(key)).toString());
}

// Splits at commas. The key and value lists of serveValues pass quoted as true, which hands the
// parser the double quote as well; the group and module lists pass false and give it an empty text
// there.
std::vector<jovString> splitList(const jovString &text, bool quoted)
{
    return jovTools::jovStringParser(text, ',', quoted ? jovString("\"") : jovString()).toStringVector();
}

jovString indented(const QJsonObject &object)
{
    return jovString(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

jovString unsupported(const jovString &method)
{
    return jovString("Unsupported method: ") + method;
}

// May be null. Callers test it before use and answer the page with an error status.
Student *primaryUser()
{
    return Student::getStudentWithName("primary_user_name");
}

// Answers a write to a key that pages may not write. Reading a secret is never answered with it:
// the value comes back empty or the key is left out, so the page does not learn that it exists.
const int kRefusedStatus = 403;

const char *const kNotStorable = "A key or value holds a NUL, which the program's files cannot hold";

} // namespace

// ---------------------------------------------------------------------------
// values

void HtmlQtBridge::serveDataHolderGroupValues(Call &call)
{
    serveGroupValues(call, false);
}

void HtmlQtBridge::serveWebStorageModuleValues(Call &call)
{
    serveGroupValues(call, true);
}

void HtmlQtBridge::serveDataHolderValues(Call &call)
{
    serveValues(call, Store::DataHolders);
}

void HtmlQtBridge::serveWebStorageValues(Call &call)
{
    serveValues(call, Store::WebStorage);
}

void HtmlQtBridge::serveApplicationSettings(Call &call)
{
    serveValues(call, Store::Settings);
}

void HtmlQtBridge::serveDataHolderValue(Call &call)
{
    serveValue(call, false);
}

void HtmlQtBridge::serveWebStorageValue(Call &call)
{
    serveValue(call, true);
}

// One value of one store. The flag picks the argument names as well as the store: key and module
// for web storage, dataholder and group for data holders. A get answers with the bare value, not
// with JSON as serveValues does.
void HtmlQtBridge::serveValue(Call &call, bool webStorage)
{
    const jovString id = argText(call.args, webStorage ? "key" : "dataholder");
    const jovString value = argText(call.args, "value");
    const jovString group = argText(call.args, webStorage ? "module" : "group");
    // Stays null for data holders; the branches below rely on that.
    WebStorage *store = nullptr;
    if (webStorage) {
        Student *user = primaryUser();
        if (!user) {
            reply(call, 400, jovString(), "No user");
            return;
        }
        store = user->getWebStorageObject();
    }
    if (call.method == "get") {
        // For a secret data holder the first test fails and the second is tried, but store is null
        // there, so the response stays empty. The page access test is not applied to web storage
        // keys.
        jovString response;
        // A secret is answered as if it were not there.
        if (!webStorage && jovTools::pageaccess::pageMayReadKey(id))
            response = jovDataHolder::getDataHolderValue(id, group);
        else if (store)
            response = store->get(id, group);
        reply(call, 200, response);
    } else if (call.method.StartsWith("p")) {
        // This test comes before the one for NULs, so a protected key is answered 403 whatever its
        // value holds. Method names that start with "p", such as put and post, are all treated as
        // the same write.
        if (!webStorage && !jovTools::pageaccess::pageMayWriteKey(id)) {
            reply(call, kRefusedStatus, jovString(), jovString("Not writable by pages: ") + id);
            return;
        }
        if (!jovDataHolder::isStorable(id) || !jovDataHolder::isStorable(value)) {
            reply(call, 400, jovString(), kNotStorable);
            return;
        }
        if (!webStorage) {
            jovDataHolder::setDataHolderValue(id, value, group);
        } else if (store) {
            store->set(id, value, group);
            // Web storage is saved at once, for the one module that changed; the data holder
            // branch has no such step.
            store->saveValues(group, true, false, false);
        }
        reply(call, 200, jovString());
    } else {
        reply(call, 400, jovString(), unsupported(call.method));
    }
}

// Reads or writes several values of one store in a single request. Keys and values are two comma
// lists paired by position: keys a,b with values 1,2 set a to 1 and b to 2. Settings have no
// groups, so their group stays empty.
void HtmlQtBridge::serveValues(Call &call, Store kind)
{
    const jovString keyText = argText(call.args, kind == Store::DataHolders ? "dataholders" : "keys");
    const jovString valueText = argText(call.args, "values");
    const jovString group = kind == Store::DataHolders ? argText(call.args, "group")
                            : kind == Store::WebStorage ? argText(call.args, "module")
                                                        : jovString();
    // The single property that wraps the answer to a get: reading the setting a with the value 1
    // gives {"appsettings": {"a": "1"}}.
    const char *name = kind == Store::DataHolders ? "dataholders"
                       : kind == Store::WebStorage ? "webstoragevalues"
                                                   : "appsettings";
    WebStorage *store = nullptr;
    if (kind == Store::WebStorage) {
        Student *user = primaryUser();
        if (!user) {
            reply(call, 400, jovString(), "No user");
            return;
        }
        store = user->getWebStorageObject();
    }
    // Both lists are split before the method is looked at. A get uses the keys only, and a delete
    // of the settings uses neither list.
    const std::vector<jovString> keys = splitList(keyText, true);
    const std::vector<jovString> values = splitList(valueText, true);

    if (call.method == "get") {
        // A JSON object holds a name once and keeps its names sorted, so a key asked for twice
        // appears once and the order of the request is lost. Pages must look values up by key, not
        // by position.
        QJsonObject inner;
        for (const jovString &key : keys) {
            // A secret key still gets an entry here, with an empty value, whereas serveGroupValues
            // leaves it out: here the page named the key itself, there the listing would reveal
            // the name.
            jovString value;
            if (kind != Store::WebStorage && !jovTools::pageaccess::pageMayReadKey(key))
                value = jovString(); // a secret: as if it were not there
            else if (kind == Store::DataHolders)
                value = jovDataHolder::getDataHolderValue(key, group);
            else if (kind == Store::Settings)
                value = jovTools::ApplicationSettings::getValue(key);
            else if (store)
                value = store->get(key, group);
            else
                continue;
            inner.insert(key.toQString(), value.toQString());
        }
        QJsonObject outer;
        outer.insert(QLatin1String(name), inner);
        reply(call, 200, indented(outer));
    } else if (call.method == "post" || call.method == "put") {
        // The loops below index values with the positions of keys, so the sizes must match before
        // either runs. Three keys with two values are refused as a whole.
        if (keys.size() != values.size()) {
            reply(call, 400, jovString(), "keys and values arrays sizes not equal");
            return;
        }
        // Nothing of a request that holds what no file can hold is written.
        for (size_t i = 0; i < keys.size(); ++i) {
            // Here the NUL test precedes the test for protected keys, so a request that fails both
            // is answered 400, while serveValue answers 403.
            if (!jovDataHolder::isStorable(keys[i]) || !jovDataHolder::isStorable(values[i])) {
                reply(call, 400, jovString(), kNotStorable);
                return;
            }
        }
        // Nothing of a request that names a protected key is written.
        if (kind != Store::WebStorage) {
            // A loop of its own, run to its end before the writing loop starts: with keys a,b and
            // b protected, a is not written either. Web storage has no protected keys in this
            // sense and skips it.
            for (const jovString &key : keys) {
                if (!jovTools::pageaccess::pageMayWriteKey(key)) {
                    reply(call, kRefusedStatus, jovString(), jovString("Not writable by pages: ") + key);
                    return;
                }
            }
        }
        for (size_t i = 0; i < keys.size(); ++i) {
            // Values come from a comma list, so a comma inside one may be written with a backslash
            // before it: a\,b is stored as a,b. Keys are stored as they were split, and serveValue
            // needs no such step because it splits nothing.
            jovString value = values[i];
            value.Replace(jovString("\\,"), jovString(","));
            if (kind == Store::DataHolders)
                jovDataHolder::setDataHolderValue(keys[i], value, group);
            else if (kind == Store::Settings)
                jovTools::ApplicationSettings::setValue(keys[i], value);
            else if (store)
                store->set(keys[i], value, group);
        }
        // Non-null only for web storage. Saving after the loop writes the whole batch once instead
        // of once for each key.
        if (store)
            store->saveValues(group, true, false, false);
        reply(call, 200, jovString());
    } else if (call.method == "delete" && kind == Store::Settings) {
        // A page's clearing keeps what pages may not write.
        jovTools::ApplicationSettings::clearAllBut(&jovTools::pageaccess::isProtectedKey);
        reply(call, 200, jovString());
    } else {
        // A delete of data holders or web storage values ends here too; only the settings can be
        // cleared through this method.
        reply(call, 400, jovString(), unsupported(call.method));
    }
}

// Lists whole groups, read only. The page names groups or modules, not keys, and gets back the
// keys found in them with their values.
void HtmlQtBridge::serveGroupValues(Call &call, bool webStorage)
{
    const jovString list = argText(call.args, webStorage ? "modules" : "dataholdergroups");
    WebStorage *store = nullptr;
    if (webStorage) {
        Student *user = primaryUser();
        if (!user) {
            reply(call, 400, jovString(), "No user");
            return;
        }
        store = user->getWebStorageObject();
    }
    if (!(call.method == "get")) {
        reply(call, 400, jovString(), unsupported(call.method));
        return;
    }
    // One flat object for all the groups asked for, without the group names. When two groups hold
    // the same key, the later group in the list wins: a=1 in the first and a=2 in the second gives
    // "a": "2".
    QJsonObject values;
    for (const jovString &word : splitList(list, false)) {
        jovString group = word;
        if (webStorage) {
            if (!store)
                continue;
            // The values of a web storage module are read from a data holder group. The store
            // translates the module's name into that group's name, and the loop below then serves
            // both kinds alike.
            group = store->getWebStorageDataHolderGroup(word);
        }
        for (jovString id : jovDataHolder::getDataHolderNames(group)) {
            // Trimmed on a copy before the access test, so the name tested, the name looked up and
            // the name sent to the page are the same.
            id.TrimSurroundingWhitespace();
            if (!webStorage && !jovTools::pageaccess::pageMayReadKey(id))
                continue; // a secret: as if it were not there
            values.insert(id.toQString(), jovDataHolder::getDataHolderValue(id, group).toQString());
        }
    }
    QJsonObject outer;
    outer.insert(webStorage ? QStringLiteral("webstoragevalues") : QStringLiteral("dataholders"), values);
    reply(call, 200, indented(outer));
}

// Needs both a primary user and that user's storage object, and answers 400 when either is absent.
// The page's local and remote flags are handed on unchanged.
void HtmlQtBridge::serveClearWebStorage(Call &call)
{
    const jovString module = argText(call.args, "module");
    const bool local = argFlag(call.args, "local");
    const bool remote = argFlag(call.args, "remote");
    Student *user = primaryUser();
    if (!user) {
        reply(call, 400, jovString(), "No primary user");
        return;
    }
    WebStorage *store = user->getWebStorageObject();
    if (!store) {
        reply(call, 400, jovString(), "Unable to obtain web storage object: ");
        return;
    }
    store->clearValues(module, local, remote);
    reply(call, 200, jovString());
}

void HtmlQtBridge::serveSetContextMacro(Call &call)
{
    jovDataHolder::setDataHolderValue(argText(call.args, "name"), argText(call.args, "value"), kContextMacroGroup);
}

void HtmlQtBridge::serveClearContextMacros(Call &)
{
    jovDataHolder::clearDataHolderGroup(kContextMacroGroup);
}

// Changes the text in place, one macro after another in the order the group lists them. A value
// put in by one macro is therefore open to the next: with A standing for B1 and B for C, in that
// order, the text A becomes B1 and then C1.
void HtmlQtBridge::replaceContextMacrosInString(jovString &text)
{
    for (const jovString &id : jovDataHolder::getKeysForGroup(kContextMacroGroup)) {
        // An empty name marks no place in the text that could be replaced.
        if (id.IsEmpty())
            continue;
        text.Replace(id, jovDataHolder::getDataHolderValue(id, kContextMacroGroup));
    }
}

// ---------------------------------------------------------------------------
// lab services

int HtmlQtBridge::evaluateExpression(const jovString &expression, jovString &response, jovString &error)
{
    // An empty result is the only sign of failure taken from the evaluator, so an expression whose
    // outcome is an empty text is answered as a bad request too.
    const jovString result = jovTools::jovStringLogic::evaluate(expression);
    QJsonObject object;
    object.insert(QStringLiteral("service"), QStringLiteral("ExpressionEvaluator"));
    object.insert(QStringLiteral("expression"), expression.toQString());
    int status = 200;
    if (!result.IsEmpty()) {
        object.insert(QStringLiteral("result"), result.toQString());
    } else {
        // The response is filled on failure as well and repeats the expression, so the caller gets
        // both a short error and a JSON body saying which expression failed.
        error = "Bad request";
        object.insert(QStringLiteral("error"), QStringLiteral("Unable to evaluate expression"));
        status = 400;
    }
    response = indented(object);
    return status;
}

void HtmlQtBridge::serveExpression(Call &call)
{
    jovString response;
    jovString error;
    const int status = evaluateExpression(argText(call.args, "exp"), response, error);
    reply(call, status, response, error);
}

void HtmlQtBridge::serveEcho(Call &call)
{
    jovString text = argText(call.args, "string");
    // Only the page's text is encoded, not the greeting put before it: "hi" with base64 set gives
    // "you said: aGk=".
    if (argText(call.args, "base64").ToBool())
        text = jovString(text.toByteArray().toBase64());
    QJsonObject object;
    object.insert(QStringLiteral("echoString"), (jovString("you said: ") + text).toQString());
    reply(call, 200, indented(object));
}

void HtmlQtBridge::serveWebLayerEvent(Call &call)
{
    // Compared in lower case, so the page may write the event's name in any case. Other events are
    // ignored, and so is this one while there is no view.
    if (argText(call.args, "event").ToLower() == "instructionspagerendered" && mView)
        mView->loadSpeakableText();
}

void HtmlQtBridge::serveTextFile(Call &call)
{
    if (!(call.method == "post"))
        return;
    // Converted rather than read with argText, so a page that passes the number 12 as the text
    // gets "12" written.
    jovString path = argConverted(call.args, "filepath");
    jovString text = argConverted(call.args, "text");
    // An empty text argument counts as none, so the body is written in that case as well.
    if (text.IsEmpty())
        text = call.body;
    // The target is what gets tested and written; path keeps the page's own spelling for the
    // reports and replies.
    jovString target = path;
    if (target.StartsWith("file://"))
        target = target.Sub(7);
    // Pages write only inside the save folder, never the lab's own files.
    const char *refusal = target.IsEmpty() ? "no file" : appactions::pageWriteRefusal(target);
    // The reason goes to the refusal report only. The page gets the same 381 and message as for a
    // write that failed.
    if (refusal) {
        jovTools::pageaccess::reportRefusal(jovString("Page text file refused: ") + refusal + ": " + path);
        reply(call, 381, jovString(), jovString("Can't write to file: ") + path);
        return;
    }
    // Written as pages write files: no link below the save folder is
    // followed, and what the page writes never runs.
    bool written = false;
    {
        // The scope must be alive during the write for its rules to apply, and its refusals are
        // read before the block ends. The braces keep it from covering anything later.
        jovTools::pagefiles::WriteScope scope(appactions::pageWriteRoom());
        written = jovTools::jovTextFile::writeTextToFile(target, text, false, jovString());
        for (const auto &refusal : scope.refusals())
            jovTools::pageaccess::reportRefusal(jovString("Page text file refused: ") + refusal.second + ": "
                                                + refusal.first);
    }
    if (written)
        reply(call, 200, jovString());
    else
        reply(call, 381, jovString(), jovString("Can't write to file: ") + path);
}

// Builds the scene list and returns the status for the reply. Scenes are nested as scenes, then
// experiment, then scene id, each with its three indexes. On a method other than get the error is
// set and the response is left untouched.
int HtmlQtBridge::sceneData(const jovString &method, bool includeDataholders, jovString &response,
                            jovString &error)
{
    if (!(method.ToLower() == "get")) {
        error = jovString("Unsupported method: ") + method + " for service: " + "SceneData";
        return 400;
    }
    QJsonObject scenes;
    for (const std::vector<SceneInfo> &section : Scene::sSectionSceneInfoVects) {
        QJsonObject members;
        for (const SceneInfo &info : section) {
            QJsonObject entry;
            // The indexes are sent as texts, so page scripts see "3" and not 3.
            entry.insert(QStringLiteral("masterIndex"), QString::number(info.masterIndex));
            entry.insert(QStringLiteral("sectionIndex"), QString::number(info.sectionIndex));
            entry.insert(QStringLiteral("pageIndex"), QString::number(info.pageIndex));
            members.insert(info.id.toQString(), entry);
        }
        // A section goes by the experiment of its first scene, and an empty section by the empty
        // name. Sections that share a name do not merge: the later one replaces the earlier in the
        // object.
        const QString name = section.empty() ? QString() : section.front().experiment.toQString();
        scenes.insert(name, members);
    }
    QJsonObject object;
    object.insert(QStringLiteral("scenes"), scenes);
    if (includeDataholders) {
        QJsonObject holders;
        for (const jovString &id : jovDataHolder::getDataHolderNames("scene"))
            holders.insert(id.toQString(), jovDataHolder::getDataHolderValue(id, "scene").toQString());
        object.insert(QStringLiteral("dataholders"), holders);
    }
    response = indented(object);
    return 200;
}

void HtmlQtBridge::serveSceneData(Call &call)
{
    jovString response;
    jovString error;
    const int status =
        sceneData(call.method, argText(call.args, "includeDataholders").ToBool(), response, error);
    reply(call, status, response, error);
}

// Reads or replaces the question file of an installed lab. It works only while the primary user is
// the default user; for others it answers 401 before any file is looked at.
void HtmlQtBridge::serveModuleQuestions(Call &call)
{
    const bool get = call.method == "get";
    const bool write = call.method.StartsWith("p");
    Student *user = primaryUser();
    if (!user || !user->isDefaultUser()) {
        reply(call, 401, jovString(), "No default user");
        return;
    }
    jovString module = argText(call.args, "module");
    // Without a module argument the lab now open is meant. Its name goes through the same test
    // below as one given by the page.
    if (module.IsEmpty())
        module = LabHost::get()->getCurrentLab();
    // Only a lab installed under the base folder, found by its name in the
    // list of the folders there: a name that could leave that folder ("." or
    // "..", a path) is no name in the list, and the shared folders beside the
    // labs (the shared labs folder, the shared assets) are no lab.
    const jovString base = LabHost::get()->getBaseDir();
    const QString name = module.toQString();
    // The test for an empty base comes first because the folder listed would otherwise be "/labs"
    // at the root of the file system. The name must equal a folder's name exactly, case included,
    // while the two shared folders are ruled out in any case.
    const bool installed = !base.IsEmpty() && !name.isEmpty() && name.compare("common", Qt::CaseInsensitive) != 0
                           && name.compare("sharedassets", Qt::CaseInsensitive) != 0
                           && QDir((base + "/labs").toQString())
                                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                  .contains(name, Qt::CaseSensitive);
    if (!installed) {
        reply(call, 404, jovString(), jovString("Module unavailable locally: ") + module);
        return;
    }
    // The path is built only after the name was found in the list, so the name cannot carry path
    // parts into it.
    jovString file = appactions::labQuestionFile(base, module);
    if (get) {
        jovString text;
        jovString path = file;
        // An empty file is answered with 404, just like one that cannot be read.
        if (jovTools::jovTextFile::readTextFromFile(path, &text, jovString()) && !text.IsEmpty())
            reply(call, 200, text);
        else
            reply(call, 404, jovString(), jovString("Unable to read from path: ") + file);
    } else if (write) {
        const QString path = file.toQString();
        // QFile::rename does not overwrite, so the old backup has to go first or the current file
        // would stay where it is. One earlier version is kept. On the first write there is nothing
        // to rename, and the failed calls do no harm.
        QFile::remove(path + ".bak");
        QFile::rename(path, path + ".bak");
        // By now the earlier questions have been moved to the .bak file, so if this write fails
        // they are found there and not under the usual name.
        jovString text = call.body;
        if (jovTools::jovTextFile::writeTextToFile(file, text, false, jovString()))
            reply(call, 200, jovString());
        else
            reply(call, 381, jovString(), jovString("Unable to write to path: ") + call.path);
    }
}

} // namespace vornik
