#pragma once

// One page on the real JavaScript core for the targets that need a page, and a
// comparison of page values written in the page's own language (which the targets
// through the module's channels use on their page too).

#include <QCoreApplication>
#include <QJSEngine>

#include <orvlite/qjscore.h>

namespace fuzz {

// The page's own comparison helpers: same(a, b, exactZero, depth), define(object, name,
// value), parse(text) ({value} or null where JSON.parse throws), describe(value) for
// messages, and requests(), the tracker of a page's requests and their deliveries.
inline QJSValue pageHelpers(QJSEngine* engine)
{
    return engine->evaluate(QStringLiteral(R"JS(
(function () {
    "use strict";
    // Equal as a page sees values: numbers by value (-0 and 0 differ only where asked),
    // objects as ordinary objects with the same own members, arrays element by element.
    function same(a, b, exactZero, depth) {
        if (depth > 48)
            return true; // below the module's nesting bound nothing is compared
        if (typeof a === "number")
            return typeof b === "number" && (a === b ? (!exactZero || Object.is(a, b)) : (a !== a && b !== b));
        if (a === null || typeof a !== "object")
            return a === b;
        if (Array.isArray(a)) {
            if (!Array.isArray(b) || a.length !== b.length)
                return false;
            for (var i = 0; i < a.length; ++i)
                if (!same(a[i], b[i], exactZero, depth + 1))
                    return false;
            return true;
        }
        if (b === null || typeof b !== "object" || Array.isArray(b) || Object.getPrototypeOf(b) !== Object.prototype)
            return false;
        var ka = Object.getOwnPropertyNames(a).sort(), kb = Object.getOwnPropertyNames(b).sort();
        if (ka.length !== kb.length)
            return false;
        for (var k = 0; k < ka.length; ++k) {
            if (ka[k] !== kb[k])
                return false;
            var da = Object.getOwnPropertyDescriptor(a, ka[k]), db = Object.getOwnPropertyDescriptor(b, kb[k]);
            if (!("value" in db) || !db.enumerable || !same(da.value, db.value, exactZero, depth + 1))
                return false;
        }
        return true;
    }
    function define(object, name, value) {
        Object.defineProperty(object, name, { value: value, writable: true, enumerable: true, configurable: true });
    }
    function describe(value) {
        try {
            return typeof value + " " + JSON.stringify(value);
        } catch (e) {
            return typeof value;
        }
    }
    // A page's requests and what went wrong with them: each counts its deliveries against
    // the number it expects; done when every one has them (or something went wrong).
    function requests() {
        var problems = [], runs = [];
        return {
            track: function (name, expected) {
                var run = { got: 0, expected: expected, taskId: null, problem: function (text) {
                    problems.push(name + ": " + text);
                } };
                runs.push(run);
                return run;
            },
            done: function () {
                return problems.length > 0 || runs.every(function (r) { return r.got >= r.expected; });
            },
            verdict: function () {
                runs.forEach(function (r) {
                    if (r.got !== r.expected)
                        r.problem(r.got + " answers delivered of " + r.expected);
                });
                return problems.join("\n");
            }
        };
    }
    return {
        same: same,
        define: define,
        describe: describe,
        requests: requests,
        parse: function (text) { try { return { value: JSON.parse(text) }; } catch (e) { return null; } }
    };
})()
)JS"));
}

// A page of its own for every input: what the engine holds is freed with it, so the leak
// check after each input sees only what the module kept.
class Page
{
public:
    Page() : m_page(core().createPage(QStringLiteral("view_fuzz")))
    {
        m_helpers = pageHelpers(engine());
    }
    ~Page()
    {
        m_helpers = QJSValue();
        delete m_page;
    }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    orvlite::KQjsPage* page() const { return m_page; }
    QJSEngine* engine() const { return m_page->engine(); }
    QJSValue helper(const char* name) const { return m_helpers.property(QLatin1String(name)); }

private:
    static orvlite::KQjsCore& core()
    {
        static orvlite::KQjsCore core;
        return core;
    }

    orvlite::KQjsPage* m_page;
    QJSValue m_helpers;
};

// The application object the core needs, made once for libFuzzer and for replays.
inline void initApplication(int* argc, char*** argv)
{
    if (!QCoreApplication::instance())
        new QCoreApplication(*argc, *argv);
}

} // namespace fuzz
