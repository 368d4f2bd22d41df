// The entry plug-in deletes its instance object mid-run (its library stays loaded) while
// questions wait for its answers: each gets one failed answer, and later questions fail at once.

test("questions waiting when the plug-in's object goes are answered once, as failures", function (done) {
    var answers = [];
    function record(answer) {
        answers.push(answer);
        if (answers.length === 2)
            setTimeout(check, 300); // a second answer to either would arrive in this time
    }
    function check() {
        assert.deepEqual(answers, [{isAccepted: false, result: false}, {isCertification: false, result: false}]);
        assert.equal(host.plugin.questions(), undefined, "the object is gone");
        var again = Protocol.isAcceptedProtocol({protocolName: "privacy"}, function () {
            done(new Error("a question to a plug-in without its object was answered"));
        });
        // As without a plug-in: the question is not asked, the call has no result.
        assert.equal(again, undefined);
        setTimeout(done, 200);
    }
    assert.deepEqual(Protocol.isAcceptedProtocol({protocolName: "privacy"}, record),
                     {success: true, message: "", data: true});
    assert.equal(Protocol.isUserCertification(record).data, true);
});
