// The page API of tessivane as tessivane-host presents it.
//
// Results: a synchronous answer is {success, message, data?}; a call whose arguments are
// refused throws an Error with the reason ("empty param", "empty json obj", ...); a call
// that answers nothing returns undefined. Asynchronous answers call the page's callback
// as callback(success, message, data), once or, for streamed answers, several times
// until data.msg_finished is true or data.error_code is set.

declare namespace tessivane {
    type Json = string | number | boolean | null | Json[] | { [key: string]: Json };
    type JsonObject = { [key: string]: any };

    interface Result<D = JsonObject> {
        success: boolean;
        message: string;
        data?: D;
    }
    interface TaskResult extends Result<{ task_id: string }> {}

    /** What an answer of the copilot service carries. */
    interface Answer {
        task_id?: string;
        error_code?: string;
        error_message?: string;
        msg_finished?: boolean;
        /** The answer's content, parsed when it is JSON text. */
        data?: any;
        [key: string]: any;
    }
    type Callback<D = Answer> = (success: boolean, message: string, data: D) => void;

    /** Argument of every request: data (text or object), source, ext. */
    interface RequestArg {
        data?: string | JsonObject;
        source?: string;
        ext?: JsonObject;
        [key: string]: any;
    }

    interface IpcCalls {
        ipcAsyncCall(arg: RequestArg & { method?: string }, callback: Callback): TaskResult;
        copilotIpcAsyncCall(arg: RequestArg & { method?: string }, callback: Callback): TaskResult;
    }

    interface CopilotIpcClientRequest extends IpcCalls {
        getGuideContent(arg: RequestArg, callback: Callback): TaskResult;
        getGuessTplList(arg: RequestArg, callback: Callback): TaskResult;
        getPromptTplList(arg: RequestArg, callback: Callback): TaskResult;
        getPresetList(arg: RequestArg, callback: Callback): TaskResult;
        getUserSessList(arg: RequestArg, callback: Callback): TaskResult;
        getSessMsgHistory(arg: RequestArg, callback: Callback): TaskResult;
        chatFilePdf2Xml(arg: RequestArg, callback: Callback): TaskResult;
        getCopilotSceneConfig(arg: RequestArg, callback: Callback): TaskResult;
        getCopilotCommonConfig(arg: RequestArg, callback: Callback): TaskResult;
    }

    /** A session of the IPC client, created by CopilotIpcClient.Session.create. */
    interface CopilotIpcClientSession extends IpcCalls {
        destroy(): Result | undefined;
        getChatSessionId(): Result<{ chat_sess_id: string }>;
        [method: string]: any;
    }

    interface CopilotIpcClientSessionFamily {
        create(arg?: RequestArg, callback?: Callback): CopilotIpcClientSession;
        [method: string]: any;
    }

    type InstructionCall = (arg: RequestArg, callback: Callback) => TaskResult;
    interface CopilotIpcClientInstructionCenter {
        instructionCreate: InstructionCall;
        instructionDelete: InstructionCall;
        instructionEdit: InstructionCall;
        instructionList: InstructionCall;
        instructionDetails: InstructionCall;
        instructionApply: InstructionCall;
        instructionCategory: InstructionCall;
        instructionComposition: InstructionCall;
        instructionOperation: InstructionCall;
        instructionManagerList: InstructionCall;
        instructionManagerUpdate: InstructionCall;
        paperFormatting: InstructionCall;
    }

    interface CopilotIpcClient extends IpcCalls {
        readonly Request: CopilotIpcClientRequest;
        readonly Session: CopilotIpcClientSessionFamily;
        readonly InstructionCenter: CopilotIpcClientInstructionCenter;
        getGuideContent(arg: RequestArg, callback: Callback): TaskResult;
        getPromptTplList(arg: RequestArg, callback: Callback): TaskResult;
        getGuessTplList(arg: RequestArg, callback: Callback): TaskResult;
        getChatSession(arg: RequestArg, callback: Callback): TaskResult;
        sendCompletionMsg(arg: RequestArg, callback: Callback): TaskResult;
        chatMsgComment(arg: RequestArg, callback: Callback): TaskResult;
        commitTask(arg: RequestArg, callback: Callback): TaskResult;
    }

    /** Listener of the chat session events: (success, message, {chat_sess_id, ...}). */
    type ChatSessionListener = Callback<Answer & { chat_sess_id?: string }>;

    interface ChatSession {
        addChatSessionEstablistedListener(listener: ChatSessionListener): Result | undefined;
        removeChatSessionEstablistedListener(): Result | undefined;
        addChatSessionClosedListener(listener: ChatSessionListener): Result | undefined;
        removeChatSessionClosedListener(): Result | undefined;
        getChatSessionId(): Result<{ chat_sess_id: string }>;
        establishChatSession(arg?: { platform_info?: JsonObject; [key: string]: any }): Result;
        closeChatSession(): Result | undefined;
        chatMsgComment(arg: RequestArg, callback: Callback): TaskResult;
        commitTask(arg: RequestArg, callback: Callback): TaskResult;
        chatVyCreateMsg(arg: RequestArg, callback: Callback): TaskResult;
        chatVyInsightMsg(arg: RequestArg, callback: Callback): TaskResult;
        chatFileCreateMsg(arg: RequestArg, callback: Callback): TaskResult;
        chatFileChatDocMsg(arg: RequestArg, callback: Callback): TaskResult;
        chatFileChatPdfMsg(arg: RequestArg, callback: Callback): TaskResult;
        chatFileChatImageMsg(arg: RequestArg, callback: Callback): TaskResult;
        chatFileChatArticleMsg(arg: RequestArg, callback: Callback): TaskResult;
        sendCompletionVyMsg(arg: RequestArg, callback: Callback): TaskResult;
    }

    interface CopilotParams {
        /** The page's web view (host.viewId); binds the copilot to the view and its document. */
        view_id?: string;
        [key: string]: any;
    }

    /** A copilot instance, made by createCopilot. */
    interface Copilot {
        getChatSession(arg?: JsonObject): ChatSession;
        destroy(): undefined;
        registerEventNotify(callback: Callback<JsonObject>): Result;
        registerReplyQuestionCb(callback: Callback<JsonObject>): Result;
        receiveQuestion(arg: { bubble_id: string; [key: string]: any },
                        callback?: Callback<{ bubble_id?: string; msg_seq?: number; content?: string; is_end?: boolean; [key: string]: any }>): Result;
        stopQuestion(arg: { bubble_id: string; msg_seq?: string | number; event_type?: string }): Result;
        triggerBubble(arg: { trigger_type: string; data: { bubble_id?: string; trigger_id?: string; [key: string]: any } },
                      callback?: Callback<JsonObject>): Result;
        notifyEvent(arg: JsonObject): Result;
        dispatchBubbleId(arg: JsonObject): Result;
        getIcon(arg: { icon_ids?: string[]; theme?: string; [key: string]: any }): Result;
        getSceneSign(): Result;
        getUserSessList(arg: RequestArg, callback: Callback): Result;
        getSessMsgHistory(arg: RequestArg, callback: Callback): Result;
        reportSessMsgHistory(arg: RequestArg, callback: Callback): Result;
        registerSceneNotify(callback: Callback<JsonObject>): Result;
        triggerQuote(arg: { quote_id?: string; [key: string]: any }): Result;
        clearQuote(arg: { quote_id?: string; [key: string]: any }): Result;
        getAction(arg: { action_type?: string; [key: string]: any }): Result;
        registerQuoteNotify(callback: Callback<JsonObject>): Result;
        checkFunctionSupport(arg: { functions?: string[]; [key: string]: any }): Result;
        createBubbleId(): Result<{ bubble_id: string }>;
    }

    /** Answers of the entry plug-in, passed to the callback as one object. */
    interface ProtocolAnswer { result: boolean; isAccepted?: boolean; isCertification?: boolean; [key: string]: any }

    interface Protocol {
        isAcceptedProtocol(arg: { protocolName?: string }, callback: (answer: ProtocolAnswer) => void): Result<boolean> | undefined;
        isUserCertification(callback: (answer: ProtocolAnswer) => void): Result<boolean> | undefined;
        showProtocolWidget(arg: { source?: string; [key: string]: any }, callback?: (answer: any) => void): Result<boolean> | undefined;
    }

    /** The energy configuration a page gets from getQelminConfig. */
    interface QelminConfig {
        showPosition?: { [position: string]: number };
        stateInfo?: JsonObject;
        hoverInfo?: JsonObject;
        consumeTip?: JsonObject;
        clickInfo?: JsonObject;
        highValue?: number;
        midValue?: number;
        lowValue?: number;
        topLimit?: JsonObject;
        midLimit?: JsonObject;
        lowLimit?: JsonObject;
        limitBtn?: JsonObject;
        [key: string]: any;
    }

    interface EventMethods {
        addEventListener(eventName: string, listener: (...args: any[]) => void): void;
        removeEventListener(eventName: string, listener?: (...args: any[]) => void): void;
        /** isInsidePlugin true (or omitted): the caller's page only; false: every page. */
        dispatchEvent(eventName: string, isInsidePlugin?: boolean, ...args: any[]): void;
        getAllEventInfo(): { name: string; listeners: number }[];
    }

    /** Events: "notityShowConsumeTip" (data: the tip to show). */
    interface AiEnergy extends EventMethods {
        getQelminConfig(arg: RequestArg & { position?: string }, callback: Callback<QelminConfig>): Result | undefined;
        updatePrivilegeInfo(arg: RequestArg, callback: Callback<JsonObject>): Result | undefined;
        openCustomConfigDialog(arg: RequestArg, callback?: Callback<JsonObject>): undefined;
    }

    /** The page's host (tessivane-host). Simulation controls are named "<service>.<control>". */
    interface Host {
        readonly viewId: string;
        readonly docId: string;
        exit(code?: number): void;
        closeView(): void;
        control(name: string, ...args: any[]): any;
        controls(): string[];
        readonly copilotManager?: { [control: string]: (...args: any[]) => any };
        readonly copilotService?: { [control: string]: (...args: any[]) => any };
        readonly account?: { [control: string]: (...args: any[]) => any };
        readonly qelmin?: { [control: string]: (...args: any[]) => any };
        readonly plugin?: { [control: string]: (...args: any[]) => any };
        readonly dcInfo?: { [control: string]: (...args: any[]) => any };
        readonly views?: { [control: string]: (...args: any[]) => any };
    }
}

declare function createCopilot(params?: tessivane.CopilotParams): tessivane.Copilot;
declare const CopilotIpcClient: tessivane.CopilotIpcClient;
declare const AiEnergy: tessivane.AiEnergy;
declare const Protocol: tessivane.Protocol;
/** Events of the root object: the copilot manager's events (data as the one argument). */
declare function addEventListener(eventName: string, listener: (...args: any[]) => void): void;
declare function removeEventListener(eventName: string, listener?: (...args: any[]) => void): void;
declare function dispatchEvent(eventName: string, isInsidePlugin?: boolean, ...args: any[]): void;
declare function getAllEventInfo(): { name: string; listeners: number }[];

declare const host: tessivane.Host;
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

/** Page tests (tessivane-host --test). */
declare function test(name: string, fn: ((done: (error?: any) => void) => void) | (() => any), options?: { timeout?: number }): void;
declare const assert: {
    (condition: any, message?: string): void;
    ok(condition: any, message?: string): void;
    equal(actual: any, expected: any, message?: string): void;
    notEqual(actual: any, unexpected: any, message?: string): void;
    deepEqual(actual: any, expected: any, message?: string): void;
    match(text: string, pattern: RegExp, message?: string): void;
    type(value: any, type: string, message?: string): void;
    throws(fn: () => any, expected?: string | RegExp, message?: string): any;
    fail(message?: string): never;
};
