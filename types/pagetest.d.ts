// The page test API of `tessivane-host --test`: test(name, fn) and assert.
// A test passes when fn returns without throwing; a test that takes an argument finishes
// when it calls done (done(error) fails it); one that returns a promise when it settles.

declare function test(name: string, fn: ((done: (error?: any) => void) => void) | (() => any),
                      options?: { timeout?: number }): void;
declare const assert: {
    (condition: any, message?: string): void;
    ok(condition: any, message?: string): void;
    equal(actual: any, expected: any, message?: string): void;
    notEqual(actual: any, unexpected: any, message?: string): void;
    deepEqual(actual: any, expected: any, message?: string): void;
    match(text: string, pattern: RegExp, message?: string): void;
    type(value: any, type: string, message?: string): void;
    /** expected: a text the message must contain, or a pattern it must match. */
    throws(fn: () => any, expected?: string | RegExp, message?: string): any;
    fail(message?: string): never;
};
