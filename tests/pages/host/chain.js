// Each answer's callback sends the next request: between two links nothing but the answer
// on its way is owed, and the page must not end there. It ends with 7 after the last
// link, never earlier with 0. Fewer links in a web view, whose calls cost more.
var links = typeof window === "undefined" ? 10000 : 1000;
var done = 0;
function next() {
    CopilotIpcClient.getGuideContent({data: "link " + done}, function (ok) {
        if (!ok)
            throw new Error("link " + done + " failed");
        if (++done < links)
            next();
        else {
            console.log("chain done after", done, "answers");
            host.exit(7);
        }
    });
}
next();
