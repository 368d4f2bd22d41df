// The page side of the web core, run at document creation. Module objects are the
// Proxies of the core on Qt's engine (its prelude, given here), over bridges whose
// members are synchronous calls to the page's own origin; page functions the module
// holds stay here in a table by id; module objects the page drops are released.
// The wire format of values is described in kwebvalues.h.
// transport: {key, mark, promptLimit} (see webcore.h): every call carries the key, which
// only this closure holds, so nothing else in the page (a frame neither: frames get no
// bridge) can pass for the bridge; and, after init, the number init gave this document.
(function (global, prelude, transport) {
    "use strict";
    var callUrl = location.origin + "/.tessivane/call";
    // The request's own methods too: what a page puts in their place never sees a call.
    var Request = XMLHttpRequest, requestOpen = Request.prototype.open,
        requestHeader = Request.prototype.setRequestHeader, requestSend = Request.prototype.send;
    // The window's own prompt, taken before any page runs: a synchronous call the host
    // answers at once goes through it, marked; a page's own prompts stay the page's.
    var prompt = global.prompt;
    var callKey = transport.key, callMark = transport.mark, promptLimit = transport.promptLimit;
    var stringify = JSON.stringify, parse = JSON.parse, encodeText = encodeURIComponent;
    // Tags of the wire are own members: what a page puts on Object.prototype is none.
    var has = Function.prototype.call.bind(Object.prototype.hasOwnProperty);
    // Calls and callbacks go through these, not through the call and apply a page may replace.
    var mapList = Function.prototype.call.bind(Array.prototype.map), apply = Reflect.apply;
    // Objects for the page are built without a prototype, so that their members are own
    // data properties as JSON.parse makes them (a "__proto__" member too, and no setter a
    // page put on Object.prototype runs); the prototype is given when they are complete.
    var create = Object.create, setPrototypeOf = Object.setPrototypeOf, objectPrototype = Object.prototype;
    var keys = Object.keys;
    var maxDepth = 64;
    var ErrorType = Error, SyntaxErrorType = SyntaxError, RangeErrorType = RangeError, objectText = Function.prototype.call.bind(Object.prototype.toString);
    var pageRoot = location.origin + "/";

    // The module's errors are thrown from a script of the page's own origin: thrown from
    // this injected one, the browser would tell the page's error handlers and the host
    // only "Script error.", without the error. An inline script is the page's origin.
    var raise = function (error) { throw error; };
    (function () {
        var script = document.createElement("script");
        script.textContent = "document.currentScript.raise = function (error) { throw error; };";
        var parent = document.documentElement || document;
        try {
            parent.appendChild(script);
            if (typeof script.raise === "function")
                raise = script.raise;
            parent.removeChild(script);
        } catch (e) { /* the page's own policy forbids it: thrown from here */ }
    })();

    var functions = new Map();      // id → function the module holds
    var functionKeys = new WeakMap(); // function → its key, one per function
    var nextId = 1, nextKey = 1;
    var classes = new Map();        // class id → {name, names, kinds {name: 1 property | 2 method}}
    var processWide = new Map();    // handle → its one Proxy, kept for the page's life
    var releases = [];
    var releaseQueued = false;
    var documentNumber;             // this document's, from init

    // A synchronous call answers the host's reply; byRequest: not by prompt.
    function send(call, async, byRequest) {
        // The key goes on an object without a prototype: no setter or toJSON a page put on
        // Object.prototype sees it.
        var keyed = create(null);
        keyed.t = callKey;
        if (documentNumber !== undefined)
            keyed.n = documentNumber;
        for (var i = 0, names = keys(call); i < names.length; ++i)
            keyed[names[i]] = call[names[i]];
        var text = stringify(keyed);
        if (!async && !byRequest && text.length <= promptLimit) {
            var answered = apply(prompt, global, [callMark, text]);
            if (typeof answered === "string") {
                var reply = parse(answered);
                // An answer too large for a prompt waits for a request.
                return has(reply, "r") ? send({op: "answer"}, false, true) : reply;
            }
            // The page can show no dialog now: the request below.
        }
        var request = new Request();
        apply(requestOpen, request, ["POST", callUrl, !!async]);
        apply(requestHeader, request, ["X-Tessivane-Call", encodeText(text)]);
        apply(requestSend, request, []);
        if (async)
            return null;
        if (request.status !== 200)
            raise(new ErrorType("the host did not answer (status " + request.status + ")"));
        return parse(request.responseText);
    }

    function flushReleases() {
        releaseQueued = false;
        if (releases.length)
            send({op: "release", h: releases.splice(0)}, true);
    }
    var finalizer = typeof FinalizationRegistry === "function"
        ? new FinalizationRegistry(function (handle) {
            releases.push(handle);
            if (!releaseQueued) {
                releaseQueued = true;
                Promise.resolve().then(flushReleases);
            }
        })
        : null;

    function hold(fn) {
        var key = functionKeys.get(fn);
        if (key === undefined) {
            key = nextKey++;
            functionKeys.set(fn, key);
        }
        var id = nextId++;
        functions.set(id, fn);
        return {f: id, k: key};
    }

    function handleOf(value) {
        var bridge = prelude.unwrap(value);
        return bridge ? bridge.handle : undefined;
    }

    function encode(value, depth, ancestors) {
        switch (typeof value) {
        case "undefined":
        case "symbol":
            return {u: 0};
        case "boolean":
        case "string":
            return value;
        case "bigint":
            return String(value);
        case "number":
            if (value !== value || value === Infinity || value === -Infinity)
                return {x: String(value)};
            return value === 0 && 1 / value < 0 ? {x: "-0"} : value;
        case "function":
            return hold(value);
        }
        if (value === null)
            return null;
        if (depth >= maxDepth)
            return null;
        var handle = handleOf(value);
        if (handle !== undefined)
            return {h: handle};
        if (value instanceof Date) {
            var time = value.getTime();
            return {t: time === time ? time : null};
        }
        if (value instanceof RegExp || value instanceof Error)
            return String(value);
        if (ancestors.indexOf(value) >= 0)
            return null; // a cycle: cut here
        ancestors.push(value);
        var out;
        if (Array.isArray(value)) {
            out = [];
            for (var i = 0; i < value.length; ++i)
                out.push(encode(value[i], depth + 1, ancestors));
        } else {
            var pairs = [];
            Object.keys(value).forEach(function (name) {
                pairs.push(name, encode(value[name], depth + 1, ancestors));
            });
            out = {o: pairs};
        }
        ancestors.pop();
        return out;
    }
    function encodeList(list) {
        return mapList(list, function (v) { return encode(v, 0, []); });
    }

    function decode(wire) {
        if (wire === null || typeof wire !== "object")
            return wire;
        if (Array.isArray(wire))
            return wire.map(decode);
        if (has(wire, "u"))
            return undefined;
        if (has(wire, "x"))
            return Number(wire.x);
        if (has(wire, "o")) {
            var object = create(null);
            for (var i = 0; i + 1 < wire.o.length; i += 2)
                object[wire.o[i]] = decode(wire.o[i + 1]);
            return setPrototypeOf(object, objectPrototype);
        }
        if (has(wire, "f"))
            return functions.get(wire.f);
        if (has(wire, "h"))
            return objectFor(wire);
        return undefined;
    }

    // The place (and misfit) of each Error a module's refusal made, for its report.
    var refusedAt = new WeakMap();
    // An Error of the module's: its stack reaches as many of the page's frames as the
    // page's own Errors would, past this script's (`room` frames of it, default 32).
    function moduleError(text, place, Type, room) {
        var limit = ErrorType.stackTraceLimit;
        if (typeof limit === "number")
            ErrorType.stackTraceLimit = limit + (room || 32);
        try {
            var error = new (Type || ErrorType)(text);
            if (typeof place === "string")
                refusedAt.set(error, place);
            return error;
        } finally {
            ErrorType.stackTraceLimit = limit;
        }
    }

    // What the host answered: functions whose queued calls it cancelled go (those calls,
    // queued before the answer came, then find nothing to run); calls of page functions it
    // made meanwhile run next, then the call throws the error or answers its value.
    function answer(reply) {
        if (has(reply, "x"))
            reply.x.forEach(function (id) { functions.delete(id); });
        if (has(reply, "c"))
            reply.c.forEach(function (d) { invoke(d[0], d[1]); });
        if (has(reply, "e"))
            raise(moduleError(reply.e, reply.w));
        if (has(reply, "p"))
            return reply.p;
        return has(reply, "v") ? decode(reply.v) : undefined;
    }

    function objectFor(wire) {
        if (has(wire, "m")) {
            var kinds = Object.create(null);
            wire.m.forEach(function (m) { kinds[m[0]] = m[1]; });
            classes.set(wire.c, {name: wire.n, names: wire.m.map(function (m) { return m[0]; }), kinds: kinds});
        }
        var processWideObject = has(wire, "s") && wire.s;
        if (processWideObject && processWide.has(wire.h))
            return processWide.get(wire.h);
        var proxy = prelude.wrap(bridgeFor(wire.h, classes.get(wire.c) || {name: "Object", names: [], kinds: Object.create(null)},
                                           processWideObject));
        if (processWideObject)
            processWide.set(wire.h, proxy);
        else if (finalizer)
            finalizer.register(proxy, wire.h);
        return proxy;
    }

    // A process-wide object's property whose value is a process-wide object (the root's
    // CopilotIpcClient, its Request) has that value for good: read from the host once.
    function processWideValue(reply) {
        var v = has(reply, "e") || !has(reply, "v") ? null : reply.v;
        return v !== null && typeof v === "object" && has(v, "s") && !!v.s;
    }

    // What the prelude's Proxy asks of one module object.
    function bridgeFor(handle, type, processWideObject) {
        var members = type.kinds;
        var kept = processWideObject ? create(null) : null; // key → process-wide value
        return {
            handle: handle,
            className: function () { return type.name; },
            members: function () { return type.names.slice(); },
            kind: function (key) { return members[key] || 0; },
            get: function (key) {
                if (kept && kept[key] !== undefined)
                    return kept[key];
                var reply = send({op: "get", h: handle, k: key});
                var value = answer(reply);
                if (kept && processWideValue(reply))
                    kept[key] = value;
                return value;
            },
            call: function (key, args) { return answer(send({op: "call", h: handle, k: key, a: encodeList(args)})); },
            set: function (key, value) {
                // The module has no setters: a write reaches the object and changes nothing.
                if (!members[key])
                    return;
                var reply = send({op: "set", h: handle, k: key, v: encode(value, 0, [])});
                try { answer(reply); } catch (e) { /* ignored, as on Qt's engine */ }
            }
        };
    }

    // Uncaught exceptions, told as on Qt's engine: the report, then an Error's page
    // frames (this script's and the host's are left out).
    function isError(value) {
        return value instanceof ErrorType || objectText(value) === "[object Error]";
    }
    // The page's frames of an Error's stack: [name or "", "file:line"] each, innermost first.
    function pageFrames(error) {
        var stack = "";
        try {
            stack = typeof error.stack === "string" ? error.stack : "";
        } catch (e) { /* a getter of the page's that throws: no stack */ }
        var frames = [];
        stack.split("\n").forEach(function (line) {
            var m = /^\s+at (?:(.+) \()?(\S+):(\d+):\d+\)?$/.exec(line);
            if (m && m[2].indexOf(pageRoot) === 0)
                frames.push([m[1] || "", placeOf(m[2], m[3])]);
        });
        return frames;
    }
    function placeOf(url, line) {
        if (typeof url !== "string" || url.indexOf(pageRoot) !== 0 || !(line > 0))
            return "";
        var file = url.slice(pageRoot.length).split(/[?#]/)[0];
        try {
            file = decodeURIComponent(file);
        } catch (e) { /* kept as it is */ }
        return file + ":" + line;
    }
    function valueText(value) {
        try {
            if (isError(value))
                return String(value);
            var json = stringify(value);
            return typeof json === "string" ? json : String(value);
        } catch (e) {
            try {
                return String(value);
            } catch (e2) {
                return objectText(value);
            }
        }
    }
    // The one-line report of an uncaught exception, "page.js:12: Error: message": an
    // Error as its text, any other value as JSON (its text when it has no JSON form),
    // after the page's place it was made or thrown at (none when empty).
    function report(error, place) {
        var text = valueText(error);
        // A refusal of the module's names where it was and what did not fit.
        if (error !== null && typeof error === "object" && refusedAt.has(error))
            text += " (" + refusedAt.get(error) + ")";
        return place ? place + ": " + text : text;
    }
    // An Error is placed where it was made and shows that stack; any other value where it
    // was thrown.
    function uncaughtText(error, thrownAt) {
        var frames = isError(error) ? pageFrames(error).slice(0, 10) : [];
        var text = report(error, frames.length ? frames[0][1] : thrownAt);
        frames.forEach(function (f) { text += "\n    at " + (f[0] ? f[0] + " (" + f[1] + ")" : f[1]); });
        return text;
    }
    // How an uncaught exception is told: the host's hook when it set one.
    var raisedAt = new WeakMap();
    var api = {
        onUncaught: function (message) { send({op: "uncaught", k: message}); },
        // Throws a value made by the host's scripts as the module's errors are thrown,
        // placed at the page's frame that called them.
        raise: function (error) {
            var frames = pageFrames(new ErrorType());
            if (frames.length && error !== null && (typeof error === "object" || typeof error === "function"))
                raisedAt.set(error, frames[0][1]);
            raise(error);
        },
        // The page's place ("page.js:12") of the innermost page frame running now.
        place: function () {
            var frames = pageFrames(new ErrorType());
            return frames.length ? frames[0][1] : "";
        },
        // The host's calls and drops queued for a document run in that one only.
        invoke: function (document, id, args) {
            if (document === documentNumber)
                invoke(id, args);
        },
        // Whether this document is that one (after a failed load: it stayed).
        isDocument: function (document) { return document === documentNumber; },
        drop: function (document, ids) {
            if (document === documentNumber)
                ids.forEach(function (id) { functions.delete(id); });
        },
        host: function (name, args) { return answer(send({op: "host", k: name, a: args})); }
    };
    // A page function the module calls runs as an event listener: what it throws is
    // reported by the browser as uncaught, with the place it was thrown at, and the
    // module's call goes on.
    var callTarget = new EventTarget(), CallEvent = Event, calling = null;
    var dispatch = Function.prototype.call.bind(EventTarget.prototype.dispatchEvent);
    callTarget.addEventListener("call", function () {
        var call = calling;
        calling = null;
        apply(call[0], undefined, call[1]);
    });
    // A page function that calls the module, which calls a page function, ... nests the
    // listeners: past the browser's depth for them (some 44) it runs none and tells nobody,
    // and its report of that would be a listener too. The page is told here instead, as a
    // stack overflow, the way Qt's engine tells it.
    var invoking = 0;
    function invoke(id, args) {
        var fn = functions.get(id);
        if (typeof fn !== "function")
            return;
        calling = [fn, mapList(args, decode)];
        ++invoking;
        try {
            dispatch(callTarget, new CallEvent("call"));
        } finally {
            --invoking;
        }
        if (calling !== null && invoking > 0) {
            calling = null;
            // Each level's frames of this script come between the page's: room for ten levels.
            var error = moduleError("Maximum call stack size exceeded", undefined, RangeErrorType, 10 * 16);
            var frames = pageFrames(error);
            api.onUncaught(uncaughtText(error, frames.length ? frames[0][1] : ""));
        }
    }
    Object.defineProperty(global, "__tessivane", {value: api});
    global.addEventListener("error", function (event) {
        // A script of another origin: the browser tells nothing more.
        if ((event.error === undefined || event.error === null) && !event.filename && !event.lineno) {
            api.onUncaught(event.message);
            return;
        }
        // A script of the page that does not parse: its error has no frames of the page's.
        var at = placeOf(event.filename, event.lineno);
        if (at && event.error instanceof SyntaxErrorType && !pageFrames(event.error).length) {
            send({op: "syntax", k: report(event.error, at)});
            return;
        }
        var error = event.error, raised = error !== null && typeof error === "object" && raisedAt.get(error);
        api.onUncaught(uncaughtText(error, raised || placeOf(event.filename, event.lineno)));
    });

    // fetch() of the page's own files: the browser's fetch takes no scheme of the
    // embedder's (Qt WebEngine 5.15 has no scheme flag for it), XMLHttpRequest does.
    var nativeFetch = global.fetch, FetchRequest = global.Request, FetchResponse = Response, FetchHeaders = Headers;
    var PromiseType = Promise, URLType = URL, AbortError = DOMException;
    function fetchOwn(url, input, init) {
        var fromRequest = input instanceof FetchRequest;
        var method = String(init.method || (fromRequest ? input.method : "GET")).toUpperCase();
        var headers = new FetchHeaders(init.headers || (fromRequest ? input.headers : undefined));
        var signal = init.signal || (fromRequest ? input.signal : null);
        var body = init.body !== undefined || !fromRequest || method === "GET" || method === "HEAD"
            ? init.body : input.arrayBuffer();
        return PromiseType.resolve(body).then(function (content) {
            return new PromiseType(function (resolve, reject) {
                function aborted() { reject(new AbortError("The user aborted a request.", "AbortError")); }
                if (signal && signal.aborted)
                    return aborted();
                var request = new Request();
                request.open(method, url.href, true);
                request.responseType = "arraybuffer";
                headers.forEach(function (value, name) { request.setRequestHeader(name, value); });
                request.onload = function () {
                    var answerHeaders = new FetchHeaders();
                    request.getAllResponseHeaders().split("\r\n").forEach(function (line) {
                        var colon = line.indexOf(":");
                        if (colon > 0)
                            answerHeaders.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
                    });
                    var response = new FetchResponse(method === "HEAD" ? null : request.response,
                        {status: request.status, statusText: request.statusText, headers: answerHeaders});
                    Object.defineProperty(response, "url", {value: url.href.split("#")[0]});
                    resolve(response);
                };
                request.onerror = function () { reject(new TypeError("Failed to fetch")); };
                request.onabort = aborted;
                if (signal)
                    signal.addEventListener("abort", function () { request.abort(); });
                request.send(content === undefined ? null : content);
            });
        });
    }
    if (typeof nativeFetch === "function") {
        global.fetch = function fetch(input, init) {
            var url = null;
            try {
                url = new URLType(input instanceof FetchRequest ? input.url : String(input), location.href);
            } catch (e) { /* the browser's fetch says what is wrong with it */ }
            if (!url || url.origin !== location.origin)
                return apply(nativeFetch, global, arguments);
            return fetchOwn(url, input, init || {});
        };
    }

    var init = send({op: "init"});
    documentNumber = init.n;
    var root = decode(init.v);
    var rootType = classes.get(init.v && init.v.c);
    var rootMembers = rootType ? rootType.kinds : Object.create(null);
    // A window already has addEventListener, removeEventListener and dispatchEvent of its
    // own, which the page's DOM code needs: such a global serves both. An Event object is
    // dispatched by the window; otherwise the module's member answers and the window's
    // own runs as well (its complaints about arguments the module takes are dropped).
    // (Methods of object literals, as the module's own members: no constructors.)
    function both(name, own, member) {
        if (name === "dispatchEvent")
            return {dispatchEvent(event) {
                return event instanceof Event ? own.apply(global, arguments) : member.apply(undefined, arguments);
            }}.dispatchEvent;
        return {[name]() {
            var result = member.apply(undefined, arguments);
            try {
                own.apply(global, arguments);
            } catch (e) { /* not the window's kind of arguments */ }
            return result;
        }}[name];
    }
    var names = init.g || [];
    var shared = names.filter(function (name) {
        return rootMembers[name] === 2 && typeof global[name] === "function";
    });
    shared.forEach(function (name) { global[name] = both(name, global[name], root[name]); });
    prelude.expose(global, root, names.filter(function (name) { return shared.indexOf(name) < 0; }));
})
