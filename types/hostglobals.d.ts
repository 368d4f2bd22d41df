// The globals tessivane-host gives a script page on Qt's JavaScript engine (console and
// timers). A web view (an HTML panel, or a script run with --web) has the browser's own:
// check such a page with lib "DOM" and without this file.

declare const console: {
    log(...values: any[]): void;
    info(...values: any[]): void;
    debug(...values: any[]): void;
    warn(...values: any[]): void;
    error(...values: any[]): void;
};
declare function setTimeout(callback: (...args: any[]) => void, delay?: number, ...args: any[]): number;
declare function setInterval(callback: (...args: any[]) => void, delay?: number, ...args: any[]): number;
declare function clearTimeout(id?: number): void;
declare function clearInterval(id?: number): void;
