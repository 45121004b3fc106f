// The page side of the lab's page bridge. Include it after
// "qrc:///qtwebchannel/qwebchannel.js":
//
//   vornik.clientBridge.call("get", "/dataholdervalue", {dataholder: "x"})
//       .then(function (text) { ... }, function (error) { ... });
//   vornik.clientBridge.send("post", "/setcontextmacro", {name: "_C_", value: "1"});
//
// call() gives each request a callback id and keeps its promise in
// vornik.clientBridge.queue under that id; the lab answers by running
// vornik.clientBridge.queue['id'].resolve(text, properties) or .reject(...),
// which settles the promise with the text (a rejection carries the error
// object's JSON text or the response). send() is for paths that never answer.
var vornik = window.vornik || {};
window.vornik = vornik;

vornik.clientBridge = vornik.clientBridge || (function () {
    var queue = {};
    var nextId = 1;
    var ready = null;

    function bridge() {
        if (!ready) {
            ready = new Promise(function (resolve, reject) {
                if (typeof qt === "undefined" || !qt.webChannelTransport || typeof QWebChannel === "undefined") {
                    reject("No page bridge");
                    return;
                }
                new QWebChannel(qt.webChannelTransport, function (channel) {
                    resolve(channel.objects.jovHtmlObject);
                });
            });
        }
        return ready;
    }

    function argsText(args, id) {
        var copy = {};
        Object.keys(args || {}).forEach(function (key) { copy[key] = args[key]; });
        // An empty id asks for no reply and keeps the object non-empty
        // (the lab ignores empty argument objects).
        copy.callbackId = id === undefined ? "" : id;
        return JSON.stringify(copy);
    }

    function settle(id, settleWith) {
        return function (text, properties) {
            delete queue[id];
            settleWith(text, properties);
        };
    }

    function call(method, path, args, body) {
        var id = String(nextId++);
        return new Promise(function (resolve, reject) {
            queue[id] = { resolve: settle(id, resolve), reject: settle(id, reject) };
            bridge().then(function (object) {
                object.clientService(method, path, argsText(args, id), body || "");
            }, function (error) {
                delete queue[id];
                reject(error);
            });
        });
    }

    function send(method, path, args, body) {
        return bridge().then(function (object) {
            object.clientService(method, path, argsText(args), body || "");
        });
    }

    return { queue: queue, call: call, send: send, bridge: bridge };
})();
